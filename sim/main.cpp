/*
 * Parses the options, opens the log if one is named, then builds the analyzer and the pty host and
 * serves until a signal. The exit status is 0 for help or a normal end, 2 for a bad command line
 * and 1 when setup or serving fails.
 */
#include "Analyzer.h"
#include "EventLog.h"
#include "Options.h"
#include "PtyHost.h"

#include <cstdio>
#include <string>
#include <sys/prctl.h>
#include <vector>

int main(int argc, char **argv)
{
    const sim::ParsedOptions parsed = sim::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        std::fputs(sim::kUsage, stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "rodedu-sim: %s\n%s", parsed.error.c_str(), sim::kUsage);
        return 2;
    }
    const sim::Options &options = parsed.options;
    sim::EventLog log;
    if (!options.log.empty() && !log.Open(options.log)) {
        std::perror(("rodedu-sim: " + options.log).c_str());
        return 1;
    }
    // The default 50 us of timer slack would make every paced piece late by up to that much.
    prctl(PR_SET_TIMERSLACK, 1UL);
    sim::Analyzer analyzer(options);
    // The host refers to the analyzer and the log, so both are declared first and outlive it.
    sim::PtyHost host(analyzer, log, options.link, options.backAfter);
    if (!sim::PtyHost::InstallSignalHandlers())
        return 1;
    return host.Run() ? 0 : 1;
}
