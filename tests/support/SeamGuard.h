#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qslsync {

// Puts a stand-in into one of the program's seams for as long as the guard lives, and what was
// there before back when it goes, also when a failing check ends the test function early: no
// seam is left pointing at a test's dead objects. set is the seam's setter, which returns what
// it replaced (Clock::setCurrent, SetProgramFolder, SetTextEditorOpener, ...).
class SeamGuard {
public:
    template <typename Setter, typename Value>
    SeamGuard(Setter set, Value&& value)
        : restore_([set, previous = set(std::forward<Value>(value))]() mutable {
              set(std::move(previous));
          }) {}
    SeamGuard(SeamGuard&& other) noexcept : restore_(std::exchange(other.restore_, {})) {}
    SeamGuard(const SeamGuard&) = delete;
    SeamGuard& operator=(const SeamGuard&) = delete;
    SeamGuard& operator=(SeamGuard&&) = delete;
    ~SeamGuard() {
        if (restore_)
            restore_();
    }

private:
    std::function<void()> restore_;
};

// The guards of a test class's init() or initTestCase(), all put back by restore() in the
// matching cleanup, the last first.
class SeamGuards {
public:
    template <typename Setter, typename Value> void replace(Setter set, Value&& value) {
        guards_.emplace_back(set, std::forward<Value>(value));
    }
    void restore() {
        while (!guards_.empty())
            guards_.pop_back();
    }
    ~SeamGuards() { restore(); }

private:
    std::vector<SeamGuard> guards_;
};

// The setter of an environment variable, for a SeamGuard: none unsets it; returns what was set.
inline auto EnvironmentVariable(const QByteArray& name) {
    return [name](std::optional<QByteArray> value) {
        std::optional<QByteArray> previous;
        if (qEnvironmentVariableIsSet(name.constData()))
            previous = qgetenv(name.constData());
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
        return previous;
    };
}

} // namespace qslsync
