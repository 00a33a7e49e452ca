#pragma once

#include "platform/TextRecognizer.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

// A text recognizer that answers what the test scripts, from any thread.
class FakeTextRecognizer final : public TextRecognizer {
public:
    Result recognize(const QImage& image) override;

    // Asked first when set; otherwise the scripted result.
    std::function<Result(const QImage&)> handler;
    void setResult(const Result& result);
    int calls() const { return m_calls.load(); }

    // A line whose words (runs of characters other than spaces) take the given boxes in order, each box
    // split evenly between the word's UTF-16 units; spaces have no box.
    static Line line(const QString& text, const QList<QRectF>& wordBoxes);
    static Result lines(const QList<Line>& lines) { return Result { lines, {} }; }

private:
    std::mutex m_mutex;
    Result m_result;
    std::atomic<int> m_calls { 0 };
};
