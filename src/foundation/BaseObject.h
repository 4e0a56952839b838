#pragma once

// Root of the records that are chained into intrusive lists by other objects (a rendering device's device-side
// records, the image codecs, the display window). The links belong to whichever list holds the object; the
// object itself owns nothing through them.
class BaseObject {
public:
    BaseObject() = default;
    BaseObject(const BaseObject&) = delete;
    BaseObject& operator=(const BaseObject&) = delete;
    virtual ~BaseObject() = default;

    BaseObject* next = nullptr;
    BaseObject* previous = nullptr;
};
