#pragma once

#include "engine/Object3D.h"
#include "engine/Vector3.h"

// A scene object (type 3) that lights meshes: a kind (0 directional, 1 point, 2 a kind that adds no light), a
// range, an intensity and a colour. The range is also the object's bounding radius, by which the World drops
// point lights that cannot reach what is drawn.
class Light : public Object3D {
public:
    static constexpr int kDirectional = 0;
    static constexpr int kPoint = 1;
    static constexpr int kKind2 = 2;

    Light();
    // Copies kind, value, range, intensity, falloff and colour; not the object part (tree, name, matrices).
    Light& operator=(const Light& other);

    int Kind() const { return kind_; }
    float Value() const { return value_; }
    float Range() const { return range_; }
    float Intensity() const { return intensity_; }
    float Falloff() const { return falloff_; }

    // range = r, falloff = intensity / range, bounding radius = r.
    void SetRange(float r);
    // intensity = i, falloff = intensity / range.
    void SetIntensity(float i);
    void SetValue(float v) { value_ = v; }

    // Adds this light's contribution at point with the unit normal to colourSum. Point and normal are in the
    // frame of the object lit: the light's axis and position come from relative, which the renderer sets with
    // ComputeRelative toward that object. A point light gives intensity x cos(angle) x (1 - distance / range),
    // nothing at and beyond its range; a factor that is negative, -0 or not a number adds nothing.
    void Illuminate(const Vector3& point, const Vector3& normal, Vector3& colourSum) const;

    Vector3 colour{1.0f, 1.0f, 1.0f};

protected:
    void SetKind(int kind) { kind_ = kind; }

private:
    int kind_ = kPoint;
    float value_ = 10.0f;
    float range_ = 100.0f;
    float intensity_ = 1.0f;
    float falloff_ = 0.01f;
};

// A light along its z axis, never dropped by range (its bounds flag bit 1 is clear).
class DirectionalLight : public Light {
public:
    DirectionalLight();
};

class PointLight : public Light {
public:
    PointLight() { SetKind(kPoint); }
};

// The third kind: stored, adds no light.
class LightKind2 : public Light {
public:
    LightKind2() { SetKind(kKind2); }
};
