#include "scanlines.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace kelvo::codecs::scanlines {

const Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

int64_t PassExtent(int64_t size, unsigned start, unsigned step) {
  if (size <= int64_t(start)) return 0;
  return (size - start + step - 1) / step;
}

uint8_t PaethPredictor(uint8_t a, uint8_t b, uint8_t c) {
  const int pa = std::abs(int(b) - int(c));            // |p - a|
  const int pb = std::abs(int(a) - int(c));            // |p - b|
  const int pc = std::abs(int(a) + int(b) - 2 * int(c));  // |p - c|
  if (pa <= pb && pa <= pc) return a;
  if (pb <= pc) return b;
  return c;
}

namespace {

template <unsigned D>
void Sub(uint8_t* row, size_t n) {
  for (size_t i = D; i < n; ++i) row[i] = uint8_t(row[i] + row[i - D]);
}

void Up(uint8_t* row, const uint8_t* prior, size_t n) {
  for (size_t i = 0; i < n; ++i) row[i] = uint8_t(row[i] + prior[i]);
}

template <unsigned D>
void Average(uint8_t* row, const uint8_t* prior, size_t n) {
  const size_t head = n < D ? n : D;
  for (size_t i = 0; i < head; ++i) row[i] = uint8_t(row[i] + (prior[i] >> 1));
  for (size_t i = D; i < n; ++i) row[i] = uint8_t(row[i] + ((unsigned(row[i - D]) + prior[i]) >> 1));
}

template <unsigned D>
void Paeth(uint8_t* row, const uint8_t* prior, size_t n) {
  const size_t head = n < D ? n : D;
  for (size_t i = 0; i < head; ++i) row[i] = uint8_t(row[i] + prior[i]);
  for (size_t i = D; i < n; ++i) {
    const int a = row[i - D], b = prior[i], c = prior[i - D];
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
    row[i] = uint8_t(row[i] + pred);
  }
}

template <unsigned D>
void Unfilter(uint8_t* row, const uint8_t* prior, size_t n, unsigned type) {
  switch (type) {
    case 1: Sub<D>(row, n); break;
    case 2: Up(row, prior, n); break;
    case 3: Average<D>(row, prior, n); break;
    case 4: Paeth<D>(row, prior, n); break;
    default: break;
  }
}

}  // namespace

void UnfilterRow(uint8_t* row, const uint8_t* prior, size_t length, unsigned type, unsigned distance) {
  switch (distance) {
    case 1: Unfilter<1>(row, prior, length, type); break;
    case 2: Unfilter<2>(row, prior, length, type); break;
    case 3: Unfilter<3>(row, prior, length, type); break;
    case 4: Unfilter<4>(row, prior, length, type); break;
    case 6: Unfilter<6>(row, prior, length, type); break;
    default: Unfilter<8>(row, prior, length, type); break;
  }
}

void FlipRows(uint8_t* data, size_t length, size_t rowLength) {
  if (rowLength == 0) return;
  const size_t rows = length / rowLength;
  std::vector<uint8_t> tmp(rowLength);
  for (size_t i = 0, j = rows ? rows - 1 : 0; i < j; ++i, --j) {
    std::memcpy(tmp.data(), data + i * rowLength, rowLength);
    std::memcpy(data + i * rowLength, data + j * rowLength, rowLength);
    std::memcpy(data + j * rowLength, tmp.data(), rowLength);
  }
}

}  // namespace kelvo::codecs::scanlines
