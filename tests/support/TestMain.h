#pragma once

#include <QCoreApplication>
#include <QTest>
// Widget tests include <QApplication> before this header.

// Points the per-user folders (config, data, cache) at a fresh temporary
// folder before anything reads them, and makes it the data folder too, so a
// test never touches the real user's settings or files. Call before the
// application object exists.
void prepareTestEnvironment();

// The temporary folder prepared above (the data folder of the test).
QString testRootFolder();

// Removes that folder. Called once the application object is gone, so that
// nothing (the browser's profile among others) still writes into it; a run
// leaves no folder of its own behind.
void finishTestEnvironment();

#define QUORVANT_TEST_MAIN_IMPL(TestObject, AppClass, Attributes)   \
    int main(int argc, char **argv)                                 \
    {                                                               \
        prepareTestEnvironment();                                   \
        Attributes;                                                 \
        int result = 0;                                             \
        {                                                           \
            AppClass app(argc, argv);                               \
            app.setAttribute(Qt::AA_Use96Dpi, true);                \
            TestObject tc;                                          \
            QTEST_SET_MAIN_SOURCE_PATH                              \
            result = QTest::qExec(&tc, argc, argv);                 \
        }                                                           \
        finishTestEnvironment();                                    \
        return result;                                              \
    }

// Tests without widgets.
#define QUORVANT_TEST_GUILESS_MAIN(TestObject) \
    QUORVANT_TEST_MAIN_IMPL(TestObject, QCoreApplication, (void)0)

// Tests with widgets (and the embedded browser).
#define QUORVANT_TEST_WIDGETS_MAIN(TestObject) \
    QUORVANT_TEST_MAIN_IMPL(TestObject, QApplication, QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts))
