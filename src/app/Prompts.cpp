/*
 * Setters for which sheet or prompt is open, each storing its value and emitting its own change
 * signal only when the value really changes. Three of them go through ObservedValue; the pending
 * image is compared by its cache key.
 */
#include "app/Prompts.h"

#include "app/ObservedValue.h"

void Prompts::setShowIdentify(bool show)
{
    ObservedValue::assign(this, m_showIdentify, show, &Prompts::showIdentifyChanged);
}

void Prompts::setPendingIdentifyImage(const std::optional<QImage>& image)
{
    // Two absent images are the same; two present ones are the same only when they share a cache
    // key, so equal pixels loaded twice still count as a change.
    const bool same = m_pendingIdentifyImage.has_value() == image.has_value()
        && (!image || m_pendingIdentifyImage->cacheKey() == image->cacheKey());
    m_pendingIdentifyImage = image;
    if (!same)
        emit pendingIdentifyImageChanged();
}

void Prompts::setTagPromptFamilies(const std::optional<QStringList>& families)
{
    // The families are compared with plain list equality, not canonical equivalence.
    ObservedValue::assign(this, m_tagPromptFamilies, families, &Prompts::tagPromptFamiliesChanged);
}

void Prompts::setSmartPromptVisible(bool visible)
{
    ObservedValue::assign(this, m_smartPromptVisible, visible, &Prompts::smartPromptVisibleChanged);
}
