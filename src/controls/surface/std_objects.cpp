#include "std_objects.h"

#include <algorithm>

namespace kelvo::surface {

std::shared_ptr<StdPicture> StdPicture::Create(int width, int height, std::uint32_t argb) {
    auto p = std::make_shared<StdPicture>();
    p->Width = std::max(width, 0);
    p->Height = std::max(height, 0);
    p->Pixels.assign(static_cast<std::size_t>(p->Width) * p->Height, argb);
    return p;
}

std::shared_ptr<StdPicture> StdPicture::View(int width, int height, const std::uint32_t* first,
                                             std::size_t stride, std::shared_ptr<const void> owner,
                                             bool opaque) {
    if (width <= 0 || height <= 0 || !first || stride < static_cast<std::size_t>(width)) return nullptr;
    auto p = std::make_shared<StdPicture>();
    p->Width = width;
    p->Height = height;
    p->viewFirst_ = first;
    p->viewStride_ = stride;
    p->viewOwner_ = std::move(owner);
    p->viewOpaque_ = opaque;
    return p;
}

void StdPicture::OwnPixels() {
    std::vector<std::uint32_t> own(static_cast<std::size_t>(Width) * Height);
    for (int y = 0; y < Height; ++y)
        std::copy(Row(y), Row(y) + Width, own.begin() + std::ptrdiff_t(y) * Width);
    Pixels = std::move(own);
    viewFirst_ = nullptr;
    viewStride_ = 0;
    viewOwner_.reset();
    viewOpaque_ = false;
}

void DataObject::Clear() {
    data_.clear();
    Files.clear();
}

std::optional<DataObject::Value> DataObject::GetData(std::int16_t format) {
    auto it = data_.find(format);
    if (it == data_.end()) return std::nullopt;
    if (!it->second && RequestData) {
        std::int16_t f = format;
        RequestData(*this, f);
        it = data_.find(format);
        if (it == data_.end()) return std::nullopt;
    }
    return it->second;
}

bool DataObject::GetFormat(std::int16_t format) const {
    if (format == vbCFFiles && !Files.empty()) return true;
    return data_.count(format) != 0;
}

void DataObject::SetData(std::optional<Value> data, std::optional<std::int16_t> format) {
    std::int16_t f;
    if (format) {
        f = *format;
    } else if (data) {
        f = std::holds_alternative<PicturePtr>(*data) ? vbCFBitmap : vbCFText;
    } else {
        return;  // neither data nor format: nothing to declare
    }
    data_[f] = std::move(data);
}

std::vector<std::int16_t> DataObject::formats() const {
    std::vector<std::int16_t> out;
    for (const auto& [f, v] : data_) out.push_back(f);
    if (!Files.empty() && !data_.count(vbCFFiles)) out.push_back(vbCFFiles);
    return out;
}

}  // namespace kelvo::surface
