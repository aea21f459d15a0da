#pragma once
// A smooth curve through control points (Catmull-Rom), walked by distance along it.

#include <vector>

#include "core/Math.h"

namespace sky {

class Spline {
public:
    /// Builds the curve; a closed curve runs from the last point back to the first.
    void Build(std::vector<Vec3> points, bool closed);
    bool Empty() const { return points_.empty(); }
    float Length() const { return lengths_.empty() ? 0 : lengths_.back(); }
    /// Distance along the curve at which control point i is reached (the closing point of a
    /// closed curve is at Length()).
    float DistanceOfPoint(size_t i) const;
    size_t PointCount() const { return points_.size(); }
    /// Position and unit direction at a distance (clamped to [0, Length()]).
    Vec3 PositionAt(float distance) const;
    Vec3 DirectionAt(float distance) const;

private:
    Vec3 Evaluate(size_t segment, float t) const;
    /// Segment and parameter for a distance, from the sample table.
    void Locate(float distance, size_t& segment, float& t) const;

    std::vector<Vec3> points_;
    bool closed_ = false;
    std::vector<float> lengths_;  ///< cumulative length at each sample
    std::vector<float> pointDistance_;
    mutable size_t hint_ = 0;  ///< where the last Locate found its sample
};

}  // namespace sky
