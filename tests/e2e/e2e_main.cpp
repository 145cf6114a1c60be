#include <QApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// A test that outlives its budget is a hang: report it and end the run instead of waiting for
// ctest's much longer timeout.
class Watchdog : public ::testing::EmptyTestEventListener {
public:
    static constexpr auto kBudget = std::chrono::seconds(120);

    Watchdog()
        : thread_([this] {
              while (!stop_) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(200));
                  const auto deadline = deadline_.load();
                  if (deadline != 0 &&
                      std::chrono::steady_clock::now().time_since_epoch().count() > deadline) {
                      std::fprintf(stderr, "e2e watchdog: a test ran longer than %lld s\n",
                                   static_cast<long long>(kBudget.count()));
                      std::_Exit(3);
                  }
              }
          })
    {
    }
    ~Watchdog() override
    {
        stop_ = true;
        thread_.join();
    }
    void OnTestStart(const ::testing::TestInfo &) override
    {
        deadline_ = (std::chrono::steady_clock::now() + kBudget).time_since_epoch().count();
    }
    void OnTestEnd(const ::testing::TestInfo &) override { deadline_ = 0; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<std::chrono::steady_clock::rep> deadline_{0};
    std::thread thread_;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // gtest owns listeners it is given; the watchdog must outlive every test.
    ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
    return RUN_ALL_TESTS();
}
