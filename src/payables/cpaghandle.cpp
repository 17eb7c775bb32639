#include "cpaghandle.h"

#include "cpagdao.h"
#include "fincpag.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxsql.h"

#include <QStringList>

QString TCPagHandle::ListaSituacoes()
{
    std::unique_ptr<TKxDataSet> situacoes = TCPagDAO::Situacoes();
    QStringList chaves;
    QStringList textos;
    for (situacoes->First(); !situacoes->Eof(); situacoes->Next()) {
        chaves << situacoes->FieldByName(QStringLiteral("PK_SITUACAO"))->AsString();
        textos << situacoes->FieldByName(QStringLiteral("DESCRICAO"))->AsString();
    }
    return chaves.join(QLatin1Char(',')) + QLatin1Char(';') + textos.join(QLatin1Char(','));
}

void TCPagHandle::AtualizaSituacao(qint64 titulo, int situacao, const QString& texto)
{
    kxsql::TTransacaoPropria transacao(GetDefaultConnection());
    auto cpag = TEntidadeCustom::Create<TfinCPag>();
    if (!cpag->Load(titulo))
        throw EfinCPagNaoEncontrado(
            QStringLiteral("-Título (id: %1) do Contas a Pagar não encontrado.").arg(titulo));
    cpag->Edit();
    cpag->AlteraSituacao(situacao, texto);
    if (!cpag->Save())
        throw EKxError(QLatin1String("-") + cpag->ErrorText());
    cpag->Commit();
    transacao.Commit();
}
