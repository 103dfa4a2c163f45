/*
 * Vector, quaternion, colour and matrix arithmetic, with scalar helpers in Mathf. Angles are
 * degrees at the interface and radians inside. Quaternions turn by half angles, and q and -q mean
 * the same rotation, which is why the blends and Angle look at the sign of a dot product. Matrices
 * act on column vectors, with the translation in the last column. Degenerate input, such as a zero
 * axis or a singular matrix, mostly gets a plain fallback value so that no division by zero
 * spreads.
 */
#include "platform/engine/Math.h"

#include <cstdio>

namespace engine {

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    Vector3 d = target - current;
    float sq = d.sqrMagnitude();
    // Without the sign test a step of -2 would square to 4 and count as reaching a target 1 away;
    // with it, a negative step moves away from the target.
    if (sq == 0.f || (maxDistanceDelta >= 0.f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + d / std::sqrt(sq) * maxDistanceDelta;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.f;
    // Rounding can push the cosine slightly past 1, where acos gives not-a-number.
    float dot = Mathf::Clamp(Dot(from, to) / denom, -1.f, 1.f);
    return std::acos(dot) * Mathf::Rad2Deg;
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    float sq = v.sqrMagnitude();
    // Comparing squares saves the root for short vectors, and a zero vector fails the test, so it
    // is not divided by its length.
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 normal) {
    float sq = normal.sqrMagnitude();
    if (sq < 1e-15f) return v;
    // Dividing by the squared length lets the normal have any length: (1, 2, 0) against (0, 2, 0)
    // gives 4 / 4 = 1, leaving (1, 0, 0).
    return v - normal * (Dot(v, normal) / sq);
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& vel, float smoothTime, float dt,
                            float maxSpeed) {
    // The same critically damped spring as Mathf::SmoothDamp, but the speed limit and the
    // overshoot guard act on the whole vector, so a diagonal move is not faster than a straight one.
    if (dt <= 0.f) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    // Limiting the remaining distance limits the speed; the goal is then moved to match the
    // shortened distance.
    Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    Vector3 goal = current - change;
    Vector3 temp = (vel + change * omega) * dt;
    vel = (vel - temp * omega) * e;
    Vector3 output = goal + (change + temp) * e;
    // A positive dot means the step went past the target, so it stops there with no velocity left.
    if (Dot(target - current, output - target) > 0.f) {
        output = target;
        vel = Vector3::zero();
    }
    return output;
}

Quaternion Quaternion::AngleAxis(float angleDeg, Vector3 axis) {
    Vector3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.f) return identity();
    // Half the angle goes in: 90 degrees about y gives (0, 0.707, 0, 0.707).
    float h = angleDeg * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // z first, then x, then y: q = qy * qx * qz, multiplied out for the unit axes (animation
    // samples call this for every joint every frame).
    const float hx = xDeg * Mathf::Deg2Rad * 0.5f, hy = yDeg * Mathf::Deg2Rad * 0.5f, hz = zDeg * Mathf::Deg2Rad * 0.5f;
    const Quaternion qy{0, std::sin(hy), 0, std::cos(hy)}, qx{std::sin(hx), 0, 0, std::cos(hx)},
        qz{0, 0, std::sin(hz), std::cos(hz)};
    return qy * qx * qz;
}

namespace {
// Turns three perpendicular unit axes into a quaternion. Each branch takes the root for a
// component that is large enough to divide by, then gets the other three from sums or differences
// of mirrored entries.
Quaternion FromBasis(Vector3 r, Vector3 u, Vector3 f) {
    // Columns are the rotated x, y, z axes.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.f) {
        // s is four times w. The identity has trace 3, so s is 4 and w is 1.
        float s = std::sqrt(trace + 1.f) * 2.f;
        q.w = 0.25f * s;
        q.x = (m21 - m12) / s;
        q.y = (m02 - m20) / s;
        q.z = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        // s is four times x here. A half turn about x has the diagonal 1, -1, -1, so s is 4, x is
        // 1 and w is 0.
        float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
        q.w = (m21 - m12) / s;
        q.x = 0.25f * s;
        q.y = (m01 + m10) / s;
        q.z = (m02 + m20) / s;
    } else if (m11 > m22) {
        float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
        q.w = (m02 - m20) / s;
        q.x = (m01 + m10) / s;
        q.y = 0.25f * s;
        q.z = (m12 + m21) / s;
    } else {
        float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
        q.w = (m10 - m01) / s;
        q.x = (m02 + m20) / s;
        q.y = (m12 + m21) / s;
        q.z = 0.25f * s;
    }
    return q.normalized();
}
} // namespace

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.f) return identity();
    Vector3 r = Vector3::Cross(up, f);
    if (r.sqrMagnitude() < 1e-12f) {
        // Looking straight along up: any perpendicular right axis will do.
        r = Vector3::Cross(std::fabs(f.x) < 0.9f ? Vector3::right() : Vector3::forward(), f);
        // Still perpendicular to f. For a view straight up the first cross gives z, and this one
        // turns it into x.
        r = Vector3::Cross(f, r);
    }
    r = r.normalized();
    // Rebuilt from the other two axes so that all three are perpendicular; the caller's up only
    // settles the roll.
    Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    float d = Vector3::Dot(a, b);
    if (d > 1.f - 1e-6f) return identity();
    if (d < -1.f + 1e-6f) {
        // Opposite vectors have no single turning axis and their cross product vanishes, so one
        // perpendicular to a is chosen; the next line covers a lying along x itself.
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // The cross product has length sin and the last part is 1 + cos, whose ratio is the tangent of
    // half the angle, so normalizing gives the half-angle form without trigonometry.
    return Quaternion{c.x, c.y, c.z, 1.f + d}.normalized();
}

Quaternion Quaternion::normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < 1e-12f) return identity();
    return {x / m, y / m, z / m, w / m};
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    // Flipping the sign keeps the rotation but makes the blend take the shorter way round.
    if (Dot(a, b) < 0.f) b = {-b.x, -b.y, -b.z, -b.w};
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    float d = Dot(a, b);
    if (d < 0.f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Nearly equal rotations make sin(th) almost zero, and dividing by it would lose precision;
    // the straight blend is as good there.
    if (d > 0.9995f) return Lerp(a, b, t);
    float th = std::acos(d);
    float s = std::sin(th);
    // Halfway between quaternions 60 degrees apart, both weights are sin 30 / sin 60, about 0.577.
    float wa = std::sin((1.f - t) * th) / s, wb = std::sin(t * th) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // The absolute value treats q and -q as equal. The dot is the cosine of half the turn, hence
    // the doubling below.
    float d = std::min(std::fabs(Dot(a, b)), 1.f);
    // Tiny differences become exactly 0, which RotateTowards tests for before it divides by the
    // angle.
    return d > 1.f - 1e-6f ? 0.f : std::acos(d) * 2.f * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    if (angle == 0.f) return to;
    // Rotations 90 degrees apart with a limit of 30 give t = 1/3.
    return Slerp(from, to, std::min(1.f, maxDegreesDelta / angle));
}

Vector3 Quaternion::operator*(Vector3 v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    Vector3 q{x, y, z};
    Vector3 t = Vector3::Cross(q, v) * 2.f;
    return v + t * w + Vector3::Cross(q, t);
}

Vector3 Quaternion::eulerAngles() const {
    Quaternion q = normalized();
    // Rotation matrix entries of Ry * Rx * Rz.
    float m02 = 2.f * (q.x * q.z + q.w * q.y);
    float m22 = 1.f - 2.f * (q.x * q.x + q.y * q.y);
    float m12 = 2.f * (q.y * q.z - q.w * q.x);
    float m10 = 2.f * (q.x * q.y + q.w * q.z);
    float m11 = 1.f - 2.f * (q.x * q.x + q.z * q.z);
    float m00 = 1.f - 2.f * (q.y * q.y + q.z * q.z);
    float m20 = 2.f * (q.x * q.z - q.w * q.y);
    // cos(x) from the other two entries of its column; atan2 keeps precision near the poles.
    float cx = std::sqrt(m02 * m02 + m22 * m22);
    // m12 is minus the sine of the x angle, so ex stays between -90 and 90 degrees.
    float ex = std::atan2(-m12, cx), ey, ez;
    if (cx > 1e-3f) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // With x near 90 or -90 degrees, y and z turn about the same line and cannot be told
        // apart, so z is set to 0 and y takes the whole turn.
        ey = std::atan2(-m20, m00);
        ez = 0.f;
    }
    auto wrap = [](float rad) {
        float d = Mathf::Repeat(rad * Mathf::Rad2Deg, 360.f);
        // Repeat moves -90 to 270; a tiny negative rounding error would land at almost 360, so
        // that becomes 0.
        return d >= 360.f - 1e-4f ? 0.f : d;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

Color Color::Lerp(Color a, Color b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool Color::FromHex(const std::string& hex, Color& out) {
    // Six digits or eight after the #; with six, alpha keeps its preset 255.
    if (hex.size() != 7 && hex.size() != 9) return false;
    if (hex[0] != '#') return false;
    unsigned v[4] = {0, 0, 0, 255};
    // Seven characters give three passes and nine give four, one for each pair of digits.
    for (size_t i = 0; i * 2 + 1 < hex.size(); ++i) {
        unsigned byte = 0;
        for (int k = 0; k < 2; ++k) {
            char c = hex[1 + i * 2 + k];
            unsigned d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return false;
            // The digits 80 become 8 * 16 + 0 = 128.
            byte = byte * 16 + d;
        }
        v[i] = byte;
    }
    // Written only once all digits have parsed, so a failed call leaves out as it was.
    out = {v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f};
    return true;
}

// Scales first, then rotates, then moves. The bottom row is not written here, so it relies on a
// default matrix being the identity.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s) {
    Quaternion q = r.normalized();
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 out;
    // Each rotation column carries the scale of its own axis, which is what applies the scale
    // before the rotation.
    out.at(0, 0) = (1 - 2 * (yy + zz)) * s.x;
    out.at(1, 0) = (2 * (xy + wz)) * s.x;
    out.at(2, 0) = (2 * (xz - wy)) * s.x;
    out.at(0, 1) = (2 * (xy - wz)) * s.y;
    out.at(1, 1) = (1 - 2 * (xx + zz)) * s.y;
    out.at(2, 1) = (2 * (yz + wx)) * s.y;
    out.at(0, 2) = (2 * (xz + wy)) * s.z;
    out.at(1, 2) = (2 * (yz - wx)) * s.z;
    out.at(2, 2) = (1 - 2 * (xx + yy)) * s.z;
    out.at(0, 3) = t.x;
    out.at(1, 3) = t.y;
    out.at(2, 3) = t.z;
    return out;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float n, float f) {
    float t = 1.f / std::tan(fovYDeg * Mathf::Deg2Rad * 0.5f);
    Matrix4x4 out;
    // The default values must go, because the last entry has to be 0 for w to equal the view
    // depth.
    for (float& v : out.m) v = 0.f;
    out.at(0, 0) = t / aspect;
    out.at(1, 1) = t;
    // After the divide by w, depth n maps to -1 and f to 1. The two must differ, or this divides
    // by zero.
    out.at(2, 2) = (f + n) / (f - n);
    out.at(2, 3) = -2.f * f * n / (f - n);
    out.at(3, 2) = 1.f;
    return out;
}

Matrix4x4 Matrix4x4::Ortho(float l, float r, float b, float t, float n, float f) {
    Matrix4x4 out;
    // Maps the box to -1..1 on each axis: with l = 0 and r = 10, x = 10 gives 2 - 1 = 1 and x = 0
    // gives -1.
    out.at(0, 0) = 2.f / (r - l);
    out.at(1, 1) = 2.f / (t - b);
    out.at(2, 2) = 2.f / (f - n);
    out.at(0, 3) = -(r + l) / (r - l);
    out.at(1, 3) = -(t + b) / (t - b);
    out.at(2, 3) = -(f + n) / (f - n);
    return out;
}

Matrix4x4 Matrix4x4::LookAt(Vector3 eye, Vector3 target, Vector3 up) {
    Vector3 f = (target - eye).normalized();
    // Needs eye and target apart, and an up that is not parallel to the view direction, for the
    // axes to be defined.
    Vector3 r = Vector3::Cross(up, f).normalized();
    Vector3 u = Vector3::Cross(f, r);
    Matrix4x4 out;
    // The rows are the camera's axes, so a point is measured along right, up and forward, and the
    // last column brings the eye to the origin.
    out.at(0, 0) = r.x; out.at(0, 1) = r.y; out.at(0, 2) = r.z; out.at(0, 3) = -Vector3::Dot(r, eye);
    out.at(1, 0) = u.x; out.at(1, 1) = u.y; out.at(1, 2) = u.z; out.at(1, 3) = -Vector3::Dot(u, eye);
    out.at(2, 0) = f.x; out.at(2, 1) = f.y; out.at(2, 2) = f.z; out.at(2, 3) = -Vector3::Dot(f, eye);
    return out;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float s = 0.f;
            // For a product applied to a point, the right-hand matrix acts first.
            for (int k = 0; k < 4; ++k) s += at(r, k) * o.at(k, c);
            out.at(r, c) = s;
        }
    return out;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    // Skips the divide for ordinary transforms, where w is 1, and for w = 0, where there is no
    // finite point.
    if (w != 0.f && w != 1.f) return {x / w, y / w, z / w};
    return {x, y, z};
}

// Leaves out the last column, so directions and offsets are turned and scaled but not moved.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

// Inverts by cofactors: inv collects the transposed cofactors, and dividing by the determinant
// finishes the job. The formula holds whether m is stored by rows or by columns.
Matrix4x4 Matrix4x4::inverse() const {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Reuses four cofactors already computed instead of expanding the determinant afresh.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4x4 out;
    // A nearly singular matrix gives the default matrix. The test is on size alone, so a uniform
    // scale of 1e-7, with a determinant of 1e-21, counts as singular too.
    if (std::fabs(det) < 1e-20f) return out;
    for (int i = 0; i < 16; ++i) out.m[i] = inv[i] / det;
    return out;
}

namespace Mathf {
// floor makes negatives wrap upwards: -30 with length 360 becomes 330. The clamp catches rounding
// at either end.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.f, length); }
float PingPong(float t, float length) {
    t = Repeat(t, length * 2.f);
    // With length 3, t = 4 gives 3 - |4 - 3| = 2, on its way back down.
    return length - std::fabs(t - length);
}
float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.f);
    // The short way round: from 10 to 350 the wrapped difference is 340, which becomes -20.
    if (d > 180.f) d -= 360.f;
    return d;
}
float MoveTowards(float current, float target, float maxDelta) {
    // Returning the target itself ends the approach exactly, with no rounding left over.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}
float MoveTowardsAngle(float current, float target, float maxDelta) {
    float d = DeltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    // The result is not wrapped: from 350 towards 10 with a step of 15 it is 365.
    return MoveTowards(current, current + d, maxDelta);
}
float LerpAngle(float a, float b, float t) {
    float d = Repeat(b - a, 360.f);
    if (d > 180.f) d -= 360.f;
    // Not wrapped either: halfway from 350 to 10 is 360.
    return a + d * Clamp01(t);
}
float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // The curve is flat at both ends, so a quarter of the way in gives only about 0.156.
    t = -2.f * t * t * t + 3.f * t * t;
    return to * t + from * (1.f - t);
}
float SmoothDamp(float current, float target, float& vel, float smoothTime, float dt, float maxSpeed) {
    if (dt <= 0.f) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    // Kept because target is moved below to fit the speed limit, while the overshoot test needs
    // the real one.
    float originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (vel + omega * change) * dt;
    vel = (vel - omega * temp) * e;
    float output = target + (change + temp) * e;
    // True when the output lies beyond the real target on the far side from current; it then snaps
    // to the target and the velocity comes out as 0.
    if ((originalTo - current > 0.f) == (output > originalTo)) {
        output = originalTo;
        vel = (output - originalTo) / dt;
    }
    return output;
}
float SmoothDampAngle(float current, float target, float& vel, float smoothTime, float dt, float maxSpeed) {
    // Moves the target to within half a turn of current, so 350 to 10 is damped towards 370 and
    // not back through 180.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, vel, smoothTime, dt, maxSpeed);
}
} // namespace Mathf

} // namespace engine
