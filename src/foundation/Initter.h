#pragma once

// Must-be-initialised guard of a module. The name is a literal owned by the caller; the guard owns nothing.
class Initter {
public:
    constexpr explicit Initter(const char* name) : name_(name) {}

    void SetInitialised() { initialised_ = true; }
    void ClearInitialised() { initialised_ = false; }
    // Reports "<name> must be initialized" on the fatal stream when the flag is clear.
    void Check() const;

private:
    bool initialised_ = false;
    const char* name_;
};
