/*
 * Builds a Catmull-Rom curve with a table of cumulative lengths, so that it can be walked by
 * distance instead of by the curve's own parameter. Build fills the tables; PositionAt has Locate
 * turn a distance into a segment and parameter, which Evaluate turns into a point. DirectionAt
 * takes the difference of two such positions. Locate updates hint_ even in const calls, so threads
 * sharing one Spline need a lock.
 */
#include "path/Spline.h"

#include <algorithm>

namespace sky {
namespace {
constexpr int kSamplesPerSegment = 32;
}

void Spline::Build(std::vector<Vec3> points, bool closed) {
    points_ = std::move(points);
    // Two points or fewer cannot enclose anything, so such a path is built open even when closed
    // is asked for.
    closed_ = closed && points_.size() > 2;
    lengths_.clear();
    pointDistance_.clear();
    hint_ = 0;
    if (points_.empty()) return;
    // The closing segment adds one: 4 points give 4 segments when closed and 3 when open. Closed,
    // that makes 129 samples and 5 point distances, the last being the return to point 0.
    size_t segments = closed_ ? points_.size() : points_.size() - 1;
    lengths_.push_back(0);
    pointDistance_.push_back(0);
    Vec3 previous = points_[0];
    for (size_t s = 0; s < segments; ++s) {
        for (int k = 1; k <= kSamplesPerSegment; ++k) {
            Vec3 p = Evaluate(s, float(k) / kSamplesPerSegment);
            lengths_.push_back(lengths_.back() + glm::length(p - previous));
            previous = p;
        }
        pointDistance_.push_back(lengths_.back());
    }
}

// An index past the table gives Length(). A looping follower on a two-point path relies on this
// when it asks for point 2.
float Spline::DistanceOfPoint(size_t i) const {
    return i < pointDistance_.size() ? pointDistance_[i] : Length();
}

Vec3 Spline::Evaluate(size_t segment, float t) const {
    size_t n = points_.size();
    // Segments index points from one before to two after: a closed path wraps at most once
    // each way, so a compare replaces the division.
    auto at = [&](long i) {
        if (closed_) {
            if (i < 0 || i >= long(n)) i = i < 0 ? (i % long(n) + long(n)) % long(n) : i % long(n);
            return points_[size_t(i)];
        }
        return points_[size_t(std::clamp(i, 0L, long(n) - 1))];
    };
    long i = long(segment);
    Vec3 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    if (n == 1) return p1;
    // Open ends: mirror the neighbour so the curve leaves the end straight.
    if (!closed_ && i == 0) p0 = p1 * 2.0f - p2;
    if (!closed_ && i + 2 >= long(n)) p3 = p2 * 2.0f - p1;
    // At t = 0 the formula gives p1 and at t = 1 it gives p2, so the curve passes through the
    // control points; p0 and p3 only shape the bend.
    float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

void Spline::Locate(float distance, size_t& segment, float& t) const {
    distance = std::clamp(distance, 0.0f, Length());
    // The first sample beyond the distance. Followers ask about nearby distances frame after
    // frame: a few steps from the last answer find it, else a binary search does.
    const size_t n = lengths_.size();
    auto isFirstBeyond = [&](size_t i) {
        return (i == 0 || lengths_[i - 1] <= distance) && (i == n || lengths_[i] > distance);
    };
    size_t k = std::min(hint_, n);
    for (int step = 0; step < 4 && !isFirstBeyond(k); ++step) {
        if (k < n && lengths_[k] <= distance)
            ++k;
        else if (k > 0)
            --k;
        else
            break;
    }
    if (!isFirstBeyond(k))
        k = size_t(std::upper_bound(lengths_.begin(), lengths_.end(), distance) - lengths_.begin());
    hint_ = k;
    // At the full length no sample lies beyond, so k equals n and is pulled back to the last
    // interval. This needs at least two samples, which PositionAt checks first.
    k = std::clamp<size_t>(k, 1, lengths_.size() - 1);
    float a = lengths_[k - 1], b = lengths_[k];
    // Coinciding control points make intervals of length 0, which must not be divided by.
    float f = b > a ? (distance - a) / (b - a) : 0;
    size_t sample = k - 1;
    // For k = 41 the sample is 40, so the segment is 1 and the place within it 8. With f = 0.5, t
    // is 8.5 / 32, about 0.27.
    segment = sample / kSamplesPerSegment;
    t = (float(sample % kSamplesPerSegment) + f) / kSamplesPerSegment;
}

Vec3 Spline::PositionAt(float distance) const {
    if (points_.empty()) return Vec3(0);
    if (lengths_.size() < 2) return points_[0];
    size_t segment;
    float t;
    Locate(distance, segment, t);
    return Evaluate(segment, t);
}

Vec3 Spline::DirectionAt(float distance) const {
    if (lengths_.size() < 2 || Length() <= 0) return kForward;
    // The two positions lie h on either side, at most 1% of the length, so short paths are not
    // smeared.
    const float h = std::min(0.05f, Length() * 0.01f);
    float a = distance - h, b = distance + h;
    if (!closed_) {
        a = std::clamp(a, 0.0f, Length());
        b = std::clamp(b, 0.0f, Length());
    } else {
        // Wraps across the seam: with length 10 and distance 0, the positions compared are at 9.95
        // and 0.05.
        a = a < 0 ? a + Length() : a;
        b = b > Length() ? b - Length() : b;
    }
    Vec3 d = PositionAt(b) - PositionAt(a);
    float len = glm::length(d);
    return len > 1e-6f ? d / len : kForward;
}

}  // namespace sky
