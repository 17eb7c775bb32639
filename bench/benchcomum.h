#pragma once

// What every benchmark program sets up before it times anything, and the
// median it reports beside its ceiling.
#include "benchdisk.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxvalues.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVariant>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <exception>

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

// A fetched amount as a decimal: null is zero, a text is parsed.
inline TKxDecimal AsDecimal(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.userType() == qMetaTypeId<TKxDecimal>())
        return v.value<TKxDecimal>();
    TKxDecimal d;
    TKxDecimal::TryParse(v.toString(), &d);
    return d;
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

// The whole of a benchmark on a database of its own on the disk: the database
// made in the bench folder under the given file name, the rows that
// `cadastros(connection)` writes, the time that took printed, then
// `mede(bench, connection)`, whose answer is the program's. An error stops
// the program with its message and 1.
template <typename Cadastros, typename Mede>
int KxRunDiskBench(int& argc, char** argv, const QString& fileName, Cadastros cadastros, Mede mede)
{
    TKxDiskBench bench(argc, argv);
    if (!bench.FolderReady())
        return 1;
    try {
        QElapsedTimer timer;
        timer.start();
        TKxBenchDatabase banco(bench.Folder(), fileName);
        TKxConnection& connection = banco.Connection();
        TKxConnection::LoadDatabaseIds();
        cadastros(connection);
        std::printf("database created in %.1f s\n", timer.elapsed() / 1000.0);
        return mede(bench, connection);
    } catch (const EKxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
}
