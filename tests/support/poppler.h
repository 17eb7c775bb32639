#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Runs a poppler tool (pdftotext, pdfinfo...) and answers its output; a
// missing tool fails the test with the fix.
inline QString Poppler(const QString& tool, const QStringList& args)
{
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
        ADD_FAILURE() << tool.toStdString()
                      << " não encontrado: instale o pacote poppler-utils (scripts/kova.sh setup)";
        return {};
    }
    QProcess process;
    process.start(tool, args);
    process.waitForFinished(30000);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}
