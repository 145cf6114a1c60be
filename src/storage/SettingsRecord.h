#pragma once

#include <QString>

#include <cstdint>

namespace QV {

// The fields of a settings file in file order; the value is the field's position in the file.
enum class SettingsField : int {
    Header = 1,
    PortName,
    Reserved3,
    Reserved4,
    CenterHz,
    SpanHz,
    MPointsText,
    AverageText,
    FirstIF,
    SecondIF,
    ThirdIF,
    FirstLO,
    SecondLO,
    ThirdLO,
    Speed,
    MaxLevel,
    MinLevel,
    PerdB,
    ZerodB,
    TrackingHz,
    SigGen1Hz,
    SigGen2Hz,
    TrackingLO,
    SigGen1LO,
    SigGen2LO,
    AttenuatorText,
    RCounter,
    LevelIndex,
    SpurNoiseIndex,
    CpIndex,
    LOCorrection0,
    LOCorrection1,
    LOCorrection2,
    LOCorrection345,
    RbwText,
    FirstLOCheck,
    SecondLOCheck,
    ThirdLOCheck,
    DirectCheck,
    FirstTimesText,
    SecondTimesText,
    ThirdTimesText,
    RX,
    PeakWidthText,
    PeakDeltaText,
    Trailer,
};

inline constexpr int settingsFieldCount = 46;

// Everything a settings file holds besides its header, one member per field, as plain values taken
// from (and given back to) the window's controls and state fields. The defaults are the window's
// initial states, so a default record written out is what a first start would save.
struct SettingsRecord {
    QString portName;                    // the open port's name; empty while the port is closed
    bool reserved3 = false;              // always written false, ignored on reading
    bool reserved4 = false;              // always written false, ignored on reading
    std::int64_t centerHz = 150'000'000; // centerFreqBox
    std::int64_t spanHz = 300'000'000;   // spanFreqBox
    QString mPointsText = QStringLiteral("300");
    QString averageText = QStringLiteral("Off");
    std::int64_t firstIF = 433'800'000;
    std::int64_t secondIF = 0;
    std::int64_t thirdIF = 10'700'000;
    std::int32_t firstLO = 1;
    std::int32_t secondLO = 0;
    std::int32_t thirdLO = -1;
    std::int32_t speed = 30;
    std::int32_t maxLevel = 0;
    std::int32_t minLevel = -120;
    double perdB = 32.0;          // read back but not applied: the window always resets it to 32
    double zerodB = -128.0;       // read back but not applied: the window always resets it to -128
    std::int64_t trackingHz = 0;  // trackingBox, fraction dropped
    std::int64_t sigGen1Hz = 0;   // sigGen1Box, fraction dropped
    std::int64_t sigGen2Hz = 0;   // sigGen2Box, fraction dropped
    std::int32_t trackingLO = -1; // text of trackingLOBox as a whole number
    std::int32_t sigGen1LO = -1;  // text of sigGen1LOBox as a whole number
    std::int32_t sigGen2LO = -1;  // text of sigGen2LOBox as a whole number
    QString attenuatorText = QStringLiteral("auto");
    std::int32_t rCounter = 1;       // text of RBox as a whole number
    std::int32_t levelIndex = 3;     // selected entry of levelBox, -1 for none
    std::int32_t spurNoiseIndex = 0; // selected entry of spurNoiseBox
    std::int32_t cpIndex = 7;        // selected entry of cpBox
    std::int64_t loCorrection0 = 0;
    std::int64_t loCorrection1 = 0;
    std::int64_t loCorrection2 = 0;
    std::int64_t loCorrection345 = 0;
    QString rbwText = QStringLiteral("    Auto");
    bool firstLOCheck = true;
    bool secondLOCheck = false;
    bool thirdLOCheck = false;
    bool directCheck = false;
    QString firstTimesText = QStringLiteral("1");
    QString secondTimesText = QStringLiteral("1");
    QString thirdTimesText = QStringLiteral("1");
    std::int32_t RX = 0;
    QString peakWidthText = QStringLiteral("20");
    QString peakDeltaText = QStringLiteral("20");
    std::int32_t trailer = 1; // always written 1, ignored on reading

    bool operator==(const SettingsRecord &) const = default;
};

} // namespace QV
