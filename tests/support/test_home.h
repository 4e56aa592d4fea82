#pragma once

#include <QApplication>
#include <QTest>

namespace testing {

// Points HOME and the XDG folders at a fresh temporary folder, so that settings, caches and the
// Trash of a test never touch the user's and never outlive the run.
class TestHome {
public:
    TestHome();
    ~TestHome();
    QString path() const { return m_path; }

private:
    QString m_path;
};

} // namespace testing

// Like QTEST_MAIN, with the test's own home made before the application.
#define MORVANE_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char** argv) {                                                              \
        testing::TestHome home;                                                                    \
        QApplication app(argc, argv);                                                              \
        QApplication::setApplicationName(QStringLiteral("Morvane"));                               \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
