#pragma once

// What the document needs from the desktop program around it: two of the user's settings and a message box.
// The program's window layer implements it; the document only points to it.
class DocumentShell {
public:
    virtual ~DocumentShell() = default;

    // A dependency edit also makes the opposite edit on the other part.
    virtual bool PairDep() const = 0;
    // Each part's record fields are saved on one line, separated by " / ".
    virtual bool SaveCompressed() const = 0;
    // A message box with the exclamation icon, over the active view.
    virtual void ShowWarning(const char* text, const char* title) = 0;
};
