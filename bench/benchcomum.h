#pragma once

// What every benchmark program sets up before it times anything, and the
// median it reports beside its ceiling.
#include "benchdisk.h"
#include "kxmessagesink.h"
#include "kxvalues.h"

#include <QApplication>
#include <QCoreApplication>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>

template <typename Values>
double KxBenchMedian(Values values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

namespace KxBench {

inline bool RegisterTypes()
{
    KxRegisterValueTypes();
    return true;
}

// The search form is a widget; it is drawn off screen unless told otherwise.
inline bool DrawOffScreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}

}  // namespace KxBench

// A benchmark that makes its own database on the disk: the application, the
// value types, messages answered by script and the bench folder, in that order.
class TKxDiskBench {
public:
    TKxDiskBench(int& argc, char** argv) : m_app(argc, argv) {}
    TKxDiskBench(const TKxDiskBench&) = delete;
    TKxDiskBench& operator=(const TKxDiskBench&) = delete;

    bool FolderReady() const
    {
        if (m_folder.isValid())
            return true;
        std::fprintf(stderr, "no folder for the database\n");
        return false;
    }
    TKxScriptedMessageSink& Sink() { return m_sink; }
    const TKxBenchFolder& Folder() const { return m_folder; }

private:
    QCoreApplication m_app;
    bool m_types = KxBench::RegisterTypes();
    TKxScriptedMessageSink m_sink;
    TKxBenchFolder m_folder;
};

// A read benchmark through the search form: the copy of the test template
// (forced writes off) in the bench folder on the disk is enough.
class TKxSearchBench {
public:
    TKxSearchBench(int& argc, char** argv) : m_app(argc, argv)
    {
        qputenv("KOVA_TEST_DIR", m_folder.path().toUtf8());
    }
    TKxSearchBench(const TKxSearchBench&) = delete;
    TKxSearchBench& operator=(const TKxSearchBench&) = delete;

    TKxScriptedMessageSink& Sink() { return m_sink; }

private:
    bool m_offScreen = KxBench::DrawOffScreen();
    QApplication m_app;
    bool m_types = KxBench::RegisterTypes();
    TKxScriptedMessageSink m_sink;
    TKxBenchFolder m_folder;
};
