/*
 * Turns the source area into taps along each axis at create, then fills the pooled result by one
 * of two paths, chosen by how the caller feeds pixels. Whole rows go through deliverColumns,
 * nextRow or nextRows, and addRow or addRows: with nothing scaled they are written into the result
 * itself, else each is shrunk across into the ring (or into the result row when rows are not
 * scaled) and emitRows finishes every result row whose run is complete. Scattered pixels from
 * addPixels are spread into 32-bit sums through Uses tables built on the first call. takeImage
 * turns any sums into bytes and hands over the result.
 */
#include "platform/graphics/RowResampler.h"

#include "platform/graphics/PixelBufferPool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

// Fixed point in 16 bits, so that vectors (the compiler's vector extension; plain code on
// a target without one) carry many channels at a time: weights are 8-bit fractions (each
// run sums to exactly 256), so a weighted sum of 8-bit samples never exceeds 255 x 256.
// Each arriving row is shrunk across first, into a ring of rows as wide as the result;
// a result row is made from the ring once the last source row it covers has arrived.

namespace {

// The sum of every run's weights, so a weighted sum shifted right by 8 is the mean; across and
// down together the weights sum to 256 x 256, undone by a shift of 16.
constexpr uint32_t kOne = 256;

using Samples = uint8_t __attribute__((vector_size(8)));        // two pixels
using Weighted = uint16_t __attribute__((vector_size(16)));     // the same, widened
using WideSamples = uint8_t __attribute__((vector_size(16)));   // four pixels
using WideWeighted = uint16_t __attribute__((vector_size(32))); // the same, widened

} // namespace

// The copy case needs an area exactly resultSize pixels long, starting on a whole pixel and inside
// the source: result pixel i is then source pixel start + i, with no weights stored and length
// left at 1.
RowResampler::Taps RowResampler::tapsFor(double start, double size, size_t sourceSize,
                                         size_t resultSize, size_t multiple) {
    Taps taps;
    if (size == double(resultSize) && start == std::floor(start) && start >= 0 &&
        start + size <= double(sourceSize)) {
        taps.identity = true;
        for (size_t i = 0; i < resultSize; ++i) {
            taps.first.push_back(static_cast<size_t>(start) + i);
        }
        return taps;
    }
    // For start 0, size 10 and resultSize 4, step is 2.5 and result pixel 1 covers [2.5, 5): first
    // is 2, end is 5, and the run covers 0.5, 1 and 1 of pixels 2, 3 and 4.
    const double step = size / double(resultSize);
    const double limit = double(sourceSize);
    auto span = [&](size_t i) {
        const double a = std::clamp(start + double(i) * step, 0.0, limit);
        const double b = std::clamp(start + double(i + 1) * step, 0.0, limit);
        // first is held below sourceSize so an area clamped to the far edge still names a pixel,
        // and end is at least first + 1, so every run weighs at least one pixel.
        const size_t first = std::min(static_cast<size_t>(a), sourceSize - 1);
        const size_t end =
            std::max(first + 1, std::min(static_cast<size_t>(std::ceil(b)), sourceSize));
        return std::tuple(a, b, first, end);
    };
    size_t longest = 1;
    for (size_t i = 0; i < resultSize; ++i) {
        const auto [a, b, first, end] = span(i);
        longest = std::max(longest, end - first);
    }
    // With multiple 4 and a longest run of 3, length is 4; the padding tap gets zero coverage and
    // so a zero weight.
    taps.length = (longest + multiple - 1) / multiple * multiple;
    std::vector<double> covered(taps.length);
    for (size_t i = 0; i < resultSize; ++i) {
        const auto [a, b, first, end] = span(i);
        // Runs near the far edge start early, so that no weighed pixel lies past it.
        const size_t runStart = std::min(first, sourceSize - longest);
        double total = 0;
        for (size_t k = 0; k < taps.length; ++k) {
            const double p = double(runStart + k);
            // Overlap of [a, b) with pixel [p, p + 1); taps past b, including any past the
            // source's end, get 0.
            covered[k] = std::max(std::min(b, p + 1) - std::max(a, p), 0.0);
            total += covered[k];
        }
        // Each weight is the rounded share of the coverage so far less what was given, so
        // the run sums to one exactly and no weight is negative; an area thinner than
        // rounding can see takes the pixel it lies on.
        double running = 0;
        uint32_t given = 0;
        for (size_t k = 0; k < taps.length; ++k) {
            running += covered[k];
            // In the example above, total is 2.5 and the running shares 0.2, 0.6 and 1 round to
            // 51, 154 and 256, so the weights are 51, 103 and 102.
            const uint32_t upTo = total > 0
                                      ? static_cast<uint32_t>(std::lround(running / total * kOne))
                                      : (runStart + k >= first ? kOne : 0);
            taps.weights.push_back(static_cast<uint16_t>(upTo - given));
            given = upTo;
        }
        taps.first.push_back(runStart);
    }
    return taps;
}

std::optional<RowResampler> RowResampler::create(size_t gridWidth, size_t gridHeight,
                                                 const CGRect& source, size_t width, size_t height,
                                                 CGImagePixelFormat format) {
    // Only the 32-bit formats are handled, so Gray8 gets nothing, like an empty size.
    if (format == CGImagePixelFormat::Gray8 || width == 0 || height == 0) {
        return std::nullopt;
    }
    // Standardizing first turns a rect with a negative width or height into the same area with
    // positive sides, so clipping to the grid works on it.
    const CGRect area = CGRectIntersection(CGRectStandardize(source),
                                           CGRectMake(0, 0, double(gridWidth), double(gridHeight)));
    if (CGRectIsEmpty(area)) {
        return std::nullopt;
    }
    RowResampler resampler;
    resampler.width_ = width;
    resampler.height_ = height;
    resampler.format_ = format;
    // Runs of four columns, so that the loop across takes two pixels a vector twice.
    resampler.columns_ = tapsFor(area.origin.x, area.size.width, gridWidth, width, 4);
    resampler.rows_ = tapsFor(area.origin.y, area.size.height, gridHeight, height, 1);
    const Taps& columns = resampler.columns_;
    // Padding taps of the last column run may lie past the grid, so the end is clipped to
    // gridWidth.
    resampler.columnEnd_ = std::min(columns.first.back() + columns.length, gridWidth);
    // Row runs are padded to a multiple of 1 and start no later than gridHeight less the longest
    // run, so this end needs no clipping.
    resampler.rowEnd_ = resampler.rows_.first.back() + resampler.rows_.length;
    // Each pair of weights (two source pixels) becomes eight lanes, the first weight in lanes 0 to
    // 3 and the second in lanes 4 to 7, matching the four channels of each pixel in a Samples
    // load; runs follow one another in result order, as shrinkAcross reads them. With identity
    // columns there are no weights and so no vectors.
    for (size_t at = 0; at < columns.weights.size(); at += 2) {
        for (int lane = 0; lane < 8; ++lane) {
            resampler.columnVectors_.push_back(columns.weights[at + size_t(lane / 4)]);
        }
    }
    if (!resampler.rows_.identity) {
        // Rounded up to 16 bytes so emitRows can load a whole WideSamples at a row's last chunk:
        // width 5 gives 20 bytes and a stride of 32. Unscaled rows need no ring, since each row is
        // shrunk straight into the result.
        resampler.ringStride_ = (width * 4 + 15) / 16 * 16;
        resampler.ring_.resize(resampler.ringStride_ * resampler.rows_.length);
        resampler.runRows_.resize(resampler.rows_.length);
        resampler.runWeights_.resize(resampler.rows_.length);
    }
    resampler.result_ = PixelBufferPool::take(width * height * 4);
    return resampler;
}

bool RowResampler::writesResultDirectly() const {
    // True only when neither axis is scaled and the caller delivers exactly the result's columns,
    // so decoded rows land in result_ with no copy.
    return columns_.identity && rows_.identity && deliveredFirst_ == firstColumn() &&
           deliveredCount_ == width_;
}

void RowResampler::deliverColumns(size_t first, size_t count) {
    deliveredFirst_ = first;
    deliveredCount_ = count;
    if (writesResultDirectly()) {
        return;
    }
    // The runs across may read up to three pixels past the last column they weigh.
    const size_t reach = columns_.first.back() + columns_.length + 4 - first;
    scratch_.assign(std::max(count, reach) * 4, 0);
}

uint8_t* RowResampler::nextRow() {
    if (writesResultDirectly()) {
        // rowsGiven_ counts rows from firstRow(), so it is also the result row the next grid row
        // lands on.
        return result_.get() + rowsGiven_ * width_ * 4;
    }
    return scratch_.data();
}

size_t RowResampler::nextRows(uint8_t** rows, size_t most) {
    if (!writesResultDirectly()) {
        rows[0] = scratch_.data();
        return 1;
    }
    // Only the rows still left before rowEnd() are offered, so a batch never runs past the
    // result's last row.
    const size_t count = std::min(most, rowEnd() - firstRow() - rowsGiven_);
    for (size_t i = 0; i < count; ++i) {
        rows[i] = result_.get() + (rowsGiven_ + i) * width_ * 4;
    }
    return count;
}

void RowResampler::addRows(size_t count) {
    if (writesResultDirectly()) {
        rowsGiven_ += count;
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        addRow();
    }
}

void RowResampler::addRow() {
    // rowsGiven_ moves on before emitRows, which reads it as the count of rows arrived.
    const size_t row = firstRow() + rowsGiven_++;
    if (writesResultDirectly()) {
        return;
    }
    if (rows_.identity) {
        // Rows unscaled but columns scaled: the shrunk row is already a finished result row.
        shrinkAcross(scratch_.data(), result_.get() + (row - firstRow()) * width_ * 4);
        return;
    }
    // Slot row % length: the ring holds the last length rows, and since run starts never go down
    // and each run is made as soon as its last row arrives, all its rows are still there.
    shrinkAcross(scratch_.data(), ring_.data() + row % rows_.length * ringStride_);
    emitRows();
}

// Each result pixel reads its run from columns_.first[x], offset by the delivered first column,
// four source pixels a group; the weight pointer runs on through columnVectors_ across every x.
// Lanes 0 to 3 gather the run's even pixels, lanes 4 to 7 its odd ones.
void RowResampler::shrinkAcross(const uint8_t* row, uint8_t* target) const {
    if (columns_.identity) {
        std::memcpy(target, row + (firstColumn() - deliveredFirst_) * 4, width_ * 4);
        return;
    }
    const size_t groups = columns_.length / 4;
    const uint16_t* weight = columnVectors_.data();
    for (size_t x = 0; x < width_; ++x, target += 4) {
        Weighted total{};
        const uint8_t* pixel = row + (columns_.first[x] - deliveredFirst_) * 4;
        for (size_t group = 0; group < groups; ++group, pixel += 16, weight += 16) {
            Samples near, far;
            Weighted nearWeight, farWeight;
            std::memcpy(&near, pixel, sizeof near);
            std::memcpy(&far, pixel + 8, sizeof far);
            std::memcpy(&nearWeight, weight, sizeof nearWeight);
            std::memcpy(&farWeight, weight + 8, sizeof farWeight);
            total += __builtin_convertvector(near, Weighted) * nearWeight +
                     __builtin_convertvector(far, Weighted) * farWeight;
        }
        // Pixel 0's channels plus pixel 1's, rounded, narrowed and stored.
        const Weighted folded =
            (total + __builtin_shufflevector(total, total, 4, 5, 6, 7, 0, 1, 2, 3) + kOne / 2) >> 8;
        // The folded sum is at most 255 x 256 + 128 = 65408, within 16 bits, and after the shift
        // at most 255, so narrowing loses nothing; only the low four lanes (one pixel) are stored.
        const Samples narrowed = __builtin_convertvector(folded, Samples);
        std::memcpy(target, &narrowed, 4);
    }
}

// Makes every result row whose source rows have all arrived.
void RowResampler::emitRows() {
    const size_t length = rows_.length;
    const size_t arrived = firstRow() + rowsGiven_;
    const size_t bytes = width_ * 4;
    // Result row r is ready once rows first[r] to first[r] + length - 1 have arrived; rowsDone_
    // keeps the rows already made from one call to the next.
    for (; rowsDone_ < height_ && rows_.first[rowsDone_] + length <= arrived; ++rowsDone_) {
        const uint16_t* weights = rows_.weights.data() + rowsDone_ * length;
        uint8_t* target = result_.get() + rowsDone_ * bytes;
        // The run's rows with a weight, in the ring.
        size_t count = 0;
        // The run's slots start at its first row modulo length and wrap at the ring's end; zero
        // weights are dropped so they cost no loads.
        for (size_t k = 0, slot = rows_.first[rowsDone_] % length; k < length; ++k) {
            if (weights[k] != 0) {
                runRows_[count] = ring_.data() + slot * ringStride_;
                runWeights_[count++] = weights[k];
            }
            slot = slot + 1 == length ? 0 : slot + 1;
        }
        // Four pixels at a time; the stride's rounding keeps the last load inside the ring row,
        // and the store is cut to the bytes left.
        for (size_t at = 0; at < bytes; at += sizeof(WideSamples)) {
            WideWeighted sum = WideWeighted{} + uint16_t(kOne / 2); // rounds the shift
            for (size_t k = 0; k < count; ++k) {
                WideSamples samples;
                std::memcpy(&samples, runRows_[k] + at, sizeof samples);
                sum += __builtin_convertvector(samples, WideWeighted) * runWeights_[k];
            }
            const WideSamples narrowed = __builtin_convertvector(sum >> 8, WideSamples);
            std::memcpy(target + at, &narrowed, std::min(sizeof narrowed, bytes - at));
        }
    }
}

// Inverts taps into a table indexed by source pixel: one pass counts each pixel's uses at start[p
// + 1], prefix sums turn counts into offsets, a second pass fills target and weight. Zero weights
// and taps at or past sourceEnd are left out; identity taps weigh 256. Example: two result pixels
// over source pixels 0 to 2, sharing pixel 1, give start 0, 1, 3, 4.
RowResampler::Uses RowResampler::usesOf(const Taps& taps, size_t sourceEnd) {
    Uses uses;
    auto each = [&](auto&& visit) {
        for (size_t i = 0; i < taps.first.size(); ++i) {
            for (size_t k = 0; k < taps.length; ++k) {
                const uint16_t weight =
                    taps.identity ? uint16_t(kOne) : taps.weights[i * taps.length + k];
                if (weight != 0 && taps.first[i] + k < sourceEnd) {
                    visit(taps.first[i] + k, i, weight);
                }
            }
        }
    };
    uses.start.assign(sourceEnd + 1, 0);
    each([&](size_t source, size_t, uint16_t) { ++uses.start[source + 1]; });
    for (size_t p = 0; p < sourceEnd; ++p) {
        uses.start[p + 1] += uses.start[p];
    }
    uses.target.resize(uses.start.back());
    uses.weight.resize(uses.start.back());
    // filled[p] is the next free entry of source pixel p, starting at start[p].
    std::vector<uint32_t> filled(uses.start.begin(), uses.start.end() - 1);
    each([&](size_t source, size_t result, uint16_t weight) {
        uses.target[filled[source]] = static_cast<uint32_t>(result);
        uses.weight[filled[source]++] = weight;
    });
    return uses;
}

void RowResampler::addPixels(size_t y, size_t first, size_t step, size_t count,
                             const uint8_t* pixels) {
    if (columns_.identity && rows_.identity) {
        // Each pixel has its own place in the result.
        if (y < firstRow() || y >= rowEnd()) {
            return;
        }
        uint8_t* row = result_.get() + (y - firstRow()) * width_ * 4;
        for (size_t i = 0, x = first; i < count; ++i, x += step) {
            // An x outside the area is skipped but the loop goes on, since a later x may still
            // fall inside.
            if (x >= firstColumn() && x < columnEnd()) {
                std::memcpy(row + (x - firstColumn()) * 4, pixels + i * 4, 4);
            }
        }
        return;
    }
    // Built on the first scattered call only; with width and height nonzero, sums_ is never empty
    // once built, and takeImage uses that to tell which path filled the result.
    if (sums_.empty()) {
        columnUses_ = usesOf(columns_, columnEnd_);
        rowUses_ = usesOf(rows_, rowEnd_);
        sums_.assign(width_ * height_ * 4, 0);
    }
    // Keeps start[y + 1] in range; rows before firstRow() and columns before firstColumn() simply
    // have empty ranges of uses.
    if (y >= rowEnd_) {
        return;
    }
    // 8-bit weights across and down make a 16-bit one; 255 times all of them is below 2^24.
    for (uint32_t r = rowUses_.start[y]; r < rowUses_.start[y + 1]; ++r) {
        uint32_t* sumRow = sums_.data() + size_t(rowUses_.target[r]) * width_ * 4;
        const uint32_t down = rowUses_.weight[r];
        // x only grows, so the loop stops at the first column past the area.
        for (size_t i = 0, x = first; i < count && x < columnEnd_; ++i, x += step) {
            const uint8_t* pixel = pixels + i * 4;
            for (uint32_t c = columnUses_.start[x]; c < columnUses_.start[x + 1]; ++c) {
                const uint32_t weight = down * columnUses_.weight[c];
                uint32_t* sum = sumRow + size_t(columnUses_.target[c]) * 4;
                for (int channel = 0; channel < 4; ++channel) {
                    sum[channel] += weight * pixel[channel];
                }
            }
        }
    }
}

// Counts capacities, not sizes, each at its element's width, and leaves out result_.
size_t RowResampler::workingBytes() const {
    return scratch_.capacity() + ring_.capacity() + runRows_.capacity() * sizeof(uint8_t*) +
           sums_.capacity() * 4 +
           (columnUses_.start.capacity() + columnUses_.target.capacity() +
            rowUses_.start.capacity() + rowUses_.target.capacity()) *
               4 +
           (columnUses_.weight.capacity() + rowUses_.weight.capacity()) * 2 +
           runWeights_.capacity() * 2 + columnVectors_.capacity() * 2 +
           columns_.weights.capacity() * 2 + rows_.weights.capacity() * 2 +
           (columns_.first.capacity() + rows_.first.capacity()) * sizeof(size_t);
}

// Moving result_ into the image leaves the resampler without one, so it is spent.
CGImageRef RowResampler::takeImage() {
    if (!sums_.empty()) {
        for (size_t i = 0; i < sums_.size(); ++i) {
            // Sums carry weights summing to 256 x 256, so adding half of 65536 and shifting by 16
            // rounds to the mean: a sum of 255 x 65536 gives 255.
            result_[i] = static_cast<uint8_t>((sums_[i] + kOne * kOne / 2) >> 16);
        }
    }
    return CGImage::create(width_, height_, format_, width_ * 4, std::move(result_),
                           width_ * height_ * 4);
}
