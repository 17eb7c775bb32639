/*
 * Writes a snapshot of each bank account's latest unreconciled balance to an XML file named after
 * the server date. ArquivoSaldos picks the folder and file, and Executa asks before overwriting,
 * queries one row per account with balance rows, and builds one property group per account. The
 * file is saved only after every account is read, so a failure or cancellation leaves no partial
 * file.
 */
#include "patchsalvasaldomovctacorr.h"

#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "patchvalor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString TPatchSalvaSaldoMovCtaCorr::Pasta;

// Throws instead of returning, so any caller stops at this point and the exception carries the
// cancellation message up.
void CancelaCorrecao()
{
    throw EKxError(QStringLiteral("Operação cancelada pelo usuário."));
}

TPatchSalvaSaldoMovCtaCorr::TPatchSalvaSaldoMovCtaCorr()
    : TCustomPatch(14, QStringLiteral("Salva saldo atual de movimentação em contas correntes"))
{
}

// An empty Pasta falls back to the program folder, or to the user's data folder when the program
// folder is not writable. The folder is created if missing. The name embeds the server date as
// eight digits, giving one file per day.
QString TPatchSalvaSaldoMovCtaCorr::ArquivoSaldos()
{
    QString pasta = Pasta;
    if (pasta.isEmpty()) {
        pasta = QCoreApplication::applicationDirPath();
        if (!QFileInfo(pasta).isWritable())
            pasta = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    QDir().mkpath(pasta);
    return QDir(pasta).filePath(QStringLiteral("SaldosCC") +
                                GetDefaultConnection()->DATE().toString(QStringLiteral("yyyyMMdd")) +
                                QStringLiteral(".xml"));
}

void TPatchSalvaSaldoMovCtaCorr::Executa()
{
    const QString arquivo = ArquivoSaldos();
    // When the file already exists, any answer other than yes throws through CancelaCorrecao
    // before the database is queried.
    if (QFileInfo::exists(arquivo) &&
        Pergunta(QStringLiteral("Arquivo de saldos ") + QFileInfo(arquivo).fileName() +
                 QStringLiteral(" já existente, sobrepô-lo ?")) != IDYES)
        CancelaCorrecao();
    TKxConnection* conexao = GetDefaultConnection();
    EnviaMensagem(QStringLiteral("Pesquisando contas correntes de saldos existentes ..."));
    // Column 1 is the account's earliest movement date and is null when it has none. Column 2 is
    // its most recent balance with CONCILIADO = '0' and is null when there is none, which
    // PatchDecimal turns into 0. Only accounts that already have balance rows are listed.
    const QVector<kxsql::TRow> contas = kxsql::Select(
        conexao, QStringLiteral("SELECT S.FK_CONTACORRENTE, "
                                "(SELECT MIN(M.DTMOVTO) FROM FINMOVCTACORR M WHERE M.FK_CONTACORRENTE = S.FK_CONTACORRENTE), "
                                "(SELECT FIRST 1 U.VALORSALDO FROM FINCONTACORRENTESALDO U "
                                " WHERE U.FK_CONTACORRENTE = S.FK_CONTACORRENTE AND U.CONCILIADO = '0' "
                                " ORDER BY U.DTSALDO DESC) "
                                "FROM FINCONTACORRENTESALDO S GROUP BY S.FK_CONTACORRENTE ORDER BY S.FK_CONTACORRENTE"));
    IniciaProgresso(contas.size());
    EnviaMensagem(QStringLiteral("Lendo saldos de contas correntes em movimentações ..."));
    TGRXMLReader arvore;
    arvore.SetActive(true);
    for (const kxsql::TRow& conta : contas) {
        const qint64 chave = kxsql::Key(conta[0]);
        // Each account's properties share the prefix "PK<key>.", so the accounts never collide
        // inside the tree.
        const QString grupo = QStringLiteral("PK%1.").arg(chave);
        arvore.ForceProp(grupo + QStringLiteral("fk_contacorrente"))->SetTypedValue(QStringLiteral("Integer"), chave);
        TGRXMLProp* saldo = arvore.ForceProp(grupo + QStringLiteral("valorsaldo"));
        saldo->SetValueType(QStringLiteral("Float"));
        saldo->SetValueText(RoundValue(PatchDecimal(conta[2])).ToString());
        // An account without movements is stored with 30/12/1899 as its first movement date.
        const QDate primeiro = conta[1].isNull() ? QDate(1899, 12, 30) : conta[1].toDate();
        arvore.ForceProp(grupo + QStringLiteral("dataprimmovto"))
            ->SetTypedValue(QStringLiteral("String"), primeiro.toString(QStringLiteral("dd/MM/yyyy")));
        Avanca();
    }
    arvore.SaveToFile(arquivo);
}
