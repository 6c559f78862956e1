#include "artwork/picture_scaling.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace halyard::artwork {

namespace {

// How one axis of `target` pixels covers `source` pixels. With both measured in units of
// 1 / (source * target) of the axis, source pixel i spans [i * target, (i + 1) * target) and
// target pixel j spans [j * source, (j + 1) * source): the overlaps are whole numbers, and the
// weights of each target pixel add up to `source`.
struct Coverage {
  std::uint32_t first = 0;  // the first source pixel covered
  std::vector<std::uint32_t> weights;
};

std::vector<Coverage> AxisCoverage(std::uint32_t source, std::uint32_t target) {
  std::vector<Coverage> axis(target);
  for (std::uint32_t j = 0; j < target; ++j) {
    const std::uint64_t start = std::uint64_t{j} * source;
    const std::uint64_t end = start + source;
    Coverage& coverage = axis[j];
    coverage.first = static_cast<std::uint32_t>(start / target);
    for (std::uint64_t i = coverage.first; i * target < end; ++i) {
      const std::uint64_t from = std::max(start, i * target);
      const std::uint64_t to = std::min(end, (i + 1) * target);
      coverage.weights.push_back(static_cast<std::uint32_t>(to - from));
    }
  }
  return axis;
}

// A source pixel as red, green and blue premultiplied by alpha, and alpha: laid over any
// background later, the sums stay exact.
struct Sample {
  std::array<std::uint32_t, 4> values{};  // red, green, blue (each times alpha), alpha
};

Sample SampleAt(const std::uint8_t* pixel, std::uint32_t channels) {
  std::uint32_t red = pixel[0];
  std::uint32_t green = pixel[0];
  std::uint32_t blue = pixel[0];
  std::uint32_t alpha = 255;
  if (channels >= 3) {
    green = pixel[1];
    blue = pixel[2];
  }
  if (channels == 2) alpha = pixel[1];
  if (channels == 4) alpha = pixel[3];
  return {{red * alpha, green * alpha, blue * alpha, alpha}};
}

// One source row summed across into the target's columns: per column, the weighted sums of the
// four values. At most 8,192 x 255 x 255 each, inside 32 bits.
void SumRow(const Picture& picture, std::uint32_t row, const std::vector<Coverage>& columns,
            std::vector<std::array<std::uint32_t, 4>>& sums) {
  const std::uint8_t* pixels =
      picture.samples.data() + std::size_t{row} * picture.width * picture.channels;
  for (std::size_t j = 0; j < columns.size(); ++j) {
    std::array<std::uint32_t, 4> sum{};
    const Coverage& coverage = columns[j];
    for (std::size_t k = 0; k < coverage.weights.size(); ++k) {
      const Sample sample =
          SampleAt(pixels + std::size_t{coverage.first + k} * picture.channels, picture.channels);
      for (std::size_t v = 0; v < 4; ++v) sum[v] += coverage.weights[k] * sample.values[v];
    }
    sums[j] = sum;
  }
}

}  // namespace

FittedSize FitInside(std::uint32_t width, std::uint32_t height, std::uint32_t boxWidth,
                     std::uint32_t boxHeight) {
  if (width == 0 || height == 0 || boxWidth == 0 || boxHeight == 0) return {};
  const std::uint64_t w = width;
  const std::uint64_t h = height;
  // Wider than the box in proportion: the width fills it; the other side rounds to nearest.
  if (w * boxHeight >= h * boxWidth) {
    const std::uint64_t fitted = (2 * h * boxWidth + w) / (2 * w);
    return {boxWidth, static_cast<std::uint32_t>(std::clamp<std::uint64_t>(fitted, 1, boxHeight))};
  }
  const std::uint64_t fitted = (2 * w * boxHeight + h) / (2 * h);
  return {static_cast<std::uint32_t>(std::clamp<std::uint64_t>(fitted, 1, boxWidth)), boxHeight};
}

std::vector<Rgb> ScalePicture(const Picture& picture, std::uint32_t width, std::uint32_t height,
                              Rgb background) {
  std::vector<Rgb> out(std::size_t{width} * height, background);
  if (picture.width == 0 || picture.height == 0 || width == 0 || height == 0 ||
      picture.channels < 1 || picture.channels > 4 ||
      picture.samples.size() < std::size_t{picture.width} * picture.height * picture.channels) {
    return out;
  }
  const auto columns = AxisCoverage(picture.width, width);
  const auto rows = AxisCoverage(picture.height, height);
  // Every target pixel's weights add up to this, in the units of both axes.
  const std::uint64_t area = std::uint64_t{picture.width} * picture.height;
  const std::uint64_t opaque = 255 * area;
  const std::array<std::uint64_t, 3> backdrop = {background.red, background.green, background.blue};

  // Source rows come in order, each target row's first one often the previous row's last: the
  // sums of the last row made are kept.
  std::vector<std::array<std::uint32_t, 4>> rowSums(width);
  std::uint32_t summedRow = picture.height;
  std::vector<std::array<std::uint64_t, 4>> totals(width);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::fill(totals.begin(), totals.end(), std::array<std::uint64_t, 4>{});
    const Coverage& coverage = rows[y];
    for (std::size_t k = 0; k < coverage.weights.size(); ++k) {
      const std::uint32_t row = coverage.first + static_cast<std::uint32_t>(k);
      if (row != summedRow) {
        SumRow(picture, row, columns, rowSums);
        summedRow = row;
      }
      const std::uint64_t weight = coverage.weights[k];
      for (std::uint32_t x = 0; x < width; ++x) {
        for (std::size_t v = 0; v < 4; ++v) totals[x][v] += weight * rowSums[x][v];
      }
    }
    for (std::uint32_t x = 0; x < width; ++x) {
      // Each value's mean over the area, laid over the background where alpha falls short of
      // opaque: (sum of alpha x value + (opaque - sum of alpha) x background) / opaque.
      const std::uint64_t uncovered = opaque - totals[x][3];
      std::array<std::uint8_t, 3> mean{};
      for (std::size_t v = 0; v < 3; ++v) {
        const std::uint64_t sum = totals[x][v] + uncovered * backdrop[v];
        mean[v] = static_cast<std::uint8_t>((sum + opaque / 2) / opaque);
      }
      out[std::size_t{y} * width + x] = {mean[0], mean[1], mean[2]};
    }
  }
  return out;
}

}  // namespace halyard::artwork
