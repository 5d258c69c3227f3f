#pragma once
// A program-wide dialog made the first time it is asked for, by the maker the window gives it at
// start: most dialogs are never opened in a run, and building them all would slow the start.
// It reads as the dialog's pointer, null once the dialog is gone; assigning a pointer (the tests'
// own dialogs) or null (a window that is gone) sets it directly.
#include <QPointer>

#include <cstddef>
#include <functional>
#include <utility>

template <class T>
class LazyDialog {
public:
    void SetMaker(std::function<T*()> maker)
    {
        maker_ = std::move(maker);
        made_ = nullptr;
    }
    LazyDialog& operator=(T* dialog)
    {
        maker_ = nullptr;
        made_ = dialog;
        return *this;
    }
    LazyDialog& operator=(std::nullptr_t) { return *this = static_cast<T*>(nullptr); }

    T* get()
    {
        if (!made_ && maker_)
            made_ = std::exchange(maker_, nullptr)();
        return made_;
    }
    // The dialog if it has been made, without making it.
    T* IfMade() const { return made_.data(); }
    operator T*() { return get(); }
    T* operator->() { return get(); }

private:
    std::function<T*()> maker_;
    QPointer<T> made_;
};
