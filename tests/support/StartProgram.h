#pragma once

// The program as main() makes it, for tests of the main window: its Program,
// the main window built and loaded (with the help viewer opened when the
// settings ask for it) but not shown, and no splash. Header only: the tests
// that use it link the window libraries, the shared test support does not.

#include "ui/main/Form1.h"
#include "ui/main/Program.h"

#include <memory>

class StartedProgram
{
public:
    StartedProgram() = default;
    // processEnds, when given, counts the times the program would have ended
    // the process.
    explicit StartedProgram(int *processEnds)
        : m_program(std::make_unique<Program>())
    {
        m_program->setProcessEnder([processEnds] {
            if (processEnds)
                ++*processEnds;
        });
        m_program->loadMainWindow();
    }

    Form1 *get() const { return m_program ? m_program->mainWindow() : nullptr; }
    Form1 *operator->() const { return get(); }
    Form1 &operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    Program &program() const { return *m_program; }
    // Deletes every window of the program, the main window last.
    void reset() { m_program.reset(); }

private:
    std::unique_ptr<Program> m_program;
};

inline StartedProgram startProgram(int *processEnds = nullptr)
{
    return StartedProgram(processEnds);
}
