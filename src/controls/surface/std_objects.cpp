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
