#pragma once

#include <QImage>
#include <QObject>
#include <QStringList>

#include <optional>

// Which sheet or prompt of the main window is open: the identify sheet and the image it was opened with,
// the new-tag prompt and the save-as-smart-collection prompt. Shared by the views that open them (the
// toolbar, the menus, the detail area's drop) and those that show them; it holds no other state.
class Prompts : public QObject {
    Q_OBJECT

    Q_PROPERTY(bool showIdentify READ showIdentify WRITE setShowIdentify NOTIFY showIdentifyChanged)
    Q_PROPERTY(std::optional<QImage> pendingIdentifyImage READ pendingIdentifyImage WRITE setPendingIdentifyImage NOTIFY
            pendingIdentifyImageChanged)
    Q_PROPERTY(std::optional<QStringList> tagPromptFamilies READ tagPromptFamilies WRITE setTagPromptFamilies NOTIFY
            tagPromptFamiliesChanged)
    Q_PROPERTY(
        bool smartPromptVisible READ smartPromptVisible WRITE setSmartPromptVisible NOTIFY smartPromptVisibleChanged)

public:
    bool showIdentify() const { return m_showIdentify; }
    void setShowIdentify(bool show);
    const std::optional<QImage>& pendingIdentifyImage() const { return m_pendingIdentifyImage; }
    // Compared by identity (the image's cache key), not by pixels.
    void setPendingIdentifyImage(const std::optional<QImage>& image);
    const std::optional<QStringList>& tagPromptFamilies() const { return m_tagPromptFamilies; }
    void setTagPromptFamilies(const std::optional<QStringList>& families);
    bool smartPromptVisible() const { return m_smartPromptVisible; }
    void setSmartPromptVisible(bool visible);

signals:
    void showIdentifyChanged();
    void pendingIdentifyImageChanged();
    void tagPromptFamiliesChanged();
    void smartPromptVisibleChanged();

private:
    bool m_showIdentify = false;
    std::optional<QImage> m_pendingIdentifyImage;
    std::optional<QStringList> m_tagPromptFamilies;
    bool m_smartPromptVisible = false;
};
