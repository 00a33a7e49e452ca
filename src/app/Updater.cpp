#include "app/Updater.h"

Updater::Updater(QObject* parent)
    : QObject(parent)
{
}

QString Updater::feedURL()
{
    QString feed = QStringLiteral(GLYPHORA_UPDATE_FEED);
    qsizetype begin = 0;
    qsizetype end = feed.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(feed.at(begin)))
        ++begin;
    while (end > begin && blank(feed.at(end - 1)))
        --end;
    return feed.mid(begin, end - begin);
}
