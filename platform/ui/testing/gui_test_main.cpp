// main() of GUI test programs: GoogleTest with the QApplication that widgets need. The tests
// run under QT_QPA_PLATFORM=offscreen (set by add_unittest).
#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // CTest's test discovery only lists the tests: no application, no display needed.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
