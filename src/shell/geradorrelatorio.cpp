/*
 * Answers the register screens' report questions from the GRFORMGRP, GRQUERY and GRCAT tables, and
 * checks template paths against the reports folder. Each query is built unopened by Consulta, run
 * with bound parameters and closed before returning, except GroupQueries, which hands its open
 * dataset to the caller. PastaRelatorios gives the folder, and a value set through
 * SetPastaRelatorios overrides it. ResolveModelo turns a stored template name into an absolute
 * path inside that folder or throws EKxError.
 */
#include "geradorrelatorio.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// Each hook starts as an empty std::function, so callers must test a hook before calling it, as
// ResolveModelo does with ModeloRegistrado.
TGeradorRelatorio::THooks TGeradorRelatorio::Hooks;

const QString TGeradorRelatorio::MsgIndisponivel =
    QStringLiteral("-O gerador de relatórios não está disponível nesta instalação.");

namespace geradorrelatorio {

// A function-local static, so the override exists before any caller needs it; an empty value means
// no override.
QString& PastaFixa()
{
    static QString folder;
    return folder;
}

// Returned unopened so the caller can bind parameters first; a null connection falls back to the
// default one.
std::unique_ptr<TKxDataSet> Consulta(const QString& sql, TKxConnection* connection)
{
    auto query = std::make_unique<TKxDataSet>();
    query->SetConnection(connection ? connection : TKxConnection::GetDefault());
    query->SetCommandText(sql);
    return query;
}

// Whether path lies below folder (both clean and absolute).
bool Dentro(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    // The trailing slash stops a sibling with a longer name from matching: with folder /r/Rel,
    // /r/Rel/a.fr3 is inside while /r/Rel2/a.fr3 is not. The folder itself never counts as inside.
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(base);
}

} // namespace geradorrelatorio

QStringList TGeradorRelatorio::GruposDoFormulario(const QString& className, TKxConnection* connection)
{
    std::unique_ptr<TKxDataSet> query =
        geradorrelatorio::Consulta(QStringLiteral("SELECT FK_GRP FROM GRFORMGRP WHERE CLASSNAME = :CLASSNAME"), connection);
    // Trimmed and upper-cased so the lookup matches the upper-case class names stored in the rows.
    query->SetParamByName(QStringLiteral("CLASSNAME"), className.trimmed().toUpper());
    query->Open();
    QStringList grupos;
    for (query->First(); !query->Eof(); query->Next())
        grupos << query->Fields(0)->AsString().trimmed();
    query->Close();
    return grupos;
}

std::unique_ptr<TKxDataSet> TGeradorRelatorio::GroupQueries(const QString& groupKey, TKxConnection* connection)
{
    // LEFT JOIN keeps queries with no category, which can then match only through A.FK_GRP. The
    // same key is bound to both parameters.
    std::unique_ptr<TKxDataSet> query = geradorrelatorio::Consulta(
        QStringLiteral("SELECT A.PK_QUERY AS ID, A.DESCRIP FROM GRQUERY A "
                       "LEFT JOIN GRCAT B ON (A.FK_CAT = B.PK_CAT) "
                       "WHERE B.FK_GRP = :GRUPO_CAT OR A.FK_GRP = :GRUPO_QUERY"),
        connection);
    query->SetParamByName(QStringLiteral("GRUPO_CAT"), groupKey);
    query->SetParamByName(QStringLiteral("GRUPO_QUERY"), groupKey);
    query->Open();
    return query;
}

QString TGeradorRelatorio::DadosConsulta(const QString& queryKey, TKxConnection* connection)
{
    std::unique_ptr<TKxDataSet> query =
        geradorrelatorio::Consulta(QStringLiteral("SELECT DATA FROM GRQUERY WHERE PK_QUERY = :PK_QUERY"), connection);
    query->SetParamByName(QStringLiteral("PK_QUERY"), queryKey);
    query->Open();
    // A missing row yields an empty string rather than an error.
    const QString data = query->IsEmpty() ? QString() : query->Fields(0)->AsString();
    query->Close();
    return data;
}

QString TGeradorRelatorio::PastaRelatorios()
{
    if (!geradorrelatorio::PastaFixa().isEmpty())
        return geradorrelatorio::PastaFixa();
    // The folder beside the program is used only when it already exists; the data-folder path is
    // returned without checking it.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Relatorios"));
    if (QFileInfo(beside).isDir())
        return beside;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("Relatorios"));
}

void TGeradorRelatorio::SetPastaRelatorios(const QString& folder)
{
    geradorrelatorio::PastaFixa() = folder;
}

QString TGeradorRelatorio::ResolveModelo(const QString& path)
{
    using namespace geradorrelatorio;
    const QString fora = QStringLiteral("-O modelo de relatório desta consulta não está na pasta de relatórios do sistema.");
    QString text = path.trimmed();
    // Separators are unified first, so Windows-style drive and share names are tested below in one
    // form.
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (text.isEmpty())
        throw EKxError(QStringLiteral("-Esta consulta não possui um modelo de relatório."));
    // A name the report host builds in code skips every folder check. It is matched on the trimmed
    // text with its original separators.
    if (Hooks.ModeloRegistrado && Hooks.ModeloRegistrado(path.trimmed()))
        return path.trimmed();
    const QDir pasta(PastaRelatorios());
    const QString base = QDir::cleanPath(pasta.absolutePath());
    // A drive letter or a network share never lies in the folder of this program.
    if (text.contains(QLatin1Char(':')) || text.startsWith(QLatin1String("//")))
        throw EKxError(fora);
    // cleanPath folds ".." away before the containment test. With folder /opt/Relatorios,
    // "vendas/p.fr3" becomes /opt/Relatorios/vendas/p.fr3, while "../p.fr3" becomes /opt/p.fr3 and
    // is refused.
    const QString candidato = QDir::cleanPath(QDir::isAbsolutePath(text) ? text : pasta.absoluteFilePath(text));
    if (!Dentro(candidato, base))
        throw EKxError(fora);
    const QFileInfo info(candidato);
    if (!info.exists() || !info.isFile())
        throw EKxError(QStringLiteral("-O modelo de relatório \"%1\" não foi encontrado.").arg(text));
    // Links are followed: the file itself must be in the folder too.
    const QString real = info.canonicalFilePath();
    // Both sides are made canonical, so a folder reached through a link still compares equal.
    const QString baseReal = QFileInfo(base).canonicalFilePath();
    if (!Dentro(real, baseReal))
        throw EKxError(fora);
    // The canonical path is returned, not the text as typed.
    return real;
}
