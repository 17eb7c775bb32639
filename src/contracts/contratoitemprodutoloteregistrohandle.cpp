/*
 * Ties product-lot registers to a contract item, unties them, and creates new registers already
 * tied. Every change goes through the register's own lot. The register key is first turned into
 * its lot key, the lot is loaded with its cursor on the register, and then the link child and the
 * register status are edited and the lot is applied. Each writing call runs in one transaction.
 * The two queries opened by AbreDisponiveis and AbreSelecionados are kept by the handle for the
 * lists; the writing methods never refresh them.
 */
#include "contratoitemprodutoloteregistrohandle.h"

#include "contratoitemprodloteregistro.h"
#include "produtolote.h"
#include "produtolotedao.h"
#include "produtoloteregistro.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxsql.h"
#include "sqlcomando.h"

const QString TContratoItemProdutoLoteRegistroHandle::MsgRegistroExiste = QString::fromUtf8("Registro jÁ existe, Verifique!");

namespace contratoitemprodutoloteregistrohandle {

// Reads the register's lot key with one query. A register that no longer exists throws the same
// message CarregaLote uses, so callers see one error for both cases.
qint64 LoteDoRegistro(qint64 registro)
{
    const auto linhas = kxsql::Select(GetDefaultConnection(),
                                      QStringLiteral("SELECT FK_PRODUTOLOTE FROM PRODUTOLOTEREGISTRO "
                                                     "WHERE PK_PRODUTOLOTEREGISTRO = :REGISTRO"),
                                      {{QStringLiteral("REGISTRO"), registro}});
    if (linhas.isEmpty())
        throw EKxError(QString::fromUtf8("-O registro %1 não existe mais; reabra a lista.").arg(registro));
    return kxsql::Key(linhas.first().at(0));
}

// The lot of the register, loaded, with the cursor on the register.
void CarregaLote(TProdutoLote& lote, qint64 registro)
{
    const qint64 chave = LoteDoRegistro(registro);
    // Both the lot and the register inside it must still exist. LocatePK leaves the registers
    // dataset on that row, which is the row the callers then edit.
    if (!lote.LoadByPk(chave) || !lote.GetRegistros()->LocatePK(registro))
        throw EKxError(QString::fromUtf8("-O registro %1 não existe mais; reabra a lista.").arg(registro));
}

} // namespace contratoitemprodutoloteregistrohandle

namespace cipl = contratoitemprodutoloteregistrohandle;

TContratoItemProdutoLoteRegistroHandle::TContratoItemProdutoLoteRegistroHandle() = default;
TContratoItemProdutoLoteRegistroHandle::~TContratoItemProdutoLoteRegistroHandle() = default;

void TContratoItemProdutoLoteRegistroHandle::AbreDisponiveis(const QString& produto, int status)
{
    // Reassigning the unique_ptr destroys any query opened by an earlier call.
    m_disponiveis = TProdutoLoteDAO::SQLRegistrosProdutoLote(produto, status).CriaQuery();
    m_disponiveis->Open();
}

void TContratoItemProdutoLoteRegistroHandle::AbreSelecionados(const QString& produto, qint64 cliente, qint64 item)
{
    m_selecionados = TProdutoLoteDAO::SQLRegistrosContratoItem(produto, cliente, item).CriaQuery();
    m_selecionados->Open();
}

void TContratoItemProdutoLoteRegistroHandle::VinculaRegistros(const QVector<qint64>& registros, qint64 item)
{
    // An empty list returns before any transaction is opened.
    if (registros.isEmpty())
        return;
    // One transaction covers the whole list. If any register throws, the loop stops and the Commit
    // below is not reached.
    TKxTransacao transacao(GetDefaultConnection());
    for (qint64 registro : registros) {
        TProdutoLote lote;
        // A fresh lot object is used for each register, since the registers of one call can belong
        // to different lots.
        cipl::CarregaLote(lote, registro);
        TProdutoLoteRegistro* registros = lote.GetRegistros();
        // The status is checked against the copy just loaded from the database, not against the
        // list shown. A register no longer at StatusDisponivel stops the whole call.
        if (registros->GetFieldAsInteger(TProdutoLoteRegistro::fk_produtoLoteRegistroStatus) !=
            TProdutoLoteRegistro::StatusDisponivel)
            throw EKxError(QString::fromUtf8("-O registro %1 não está mais disponível.")
                               .arg(registros->GetFieldAsString(TProdutoLoteRegistro::registro).trimmed()));
        // The link row is a child of the register inside the lot, so the single ApplyUpdates
        // writes the link and the new status together.
        TContratoItemProdLoteRegistro* vinculos = registros->ItensContrato();
        vinculos->Append();
        vinculos->SetFieldAsInteger(TContratoItemProdLoteRegistro::fk_ContratoItem, item);
        vinculos->SetFieldAsInteger(TContratoItemProdLoteRegistro::fk_produtoLoteRegistro, registro);
        vinculos->Post();
        registros->Edit();
        registros->SetFieldAsInteger(TProdutoLoteRegistro::fk_produtoLoteRegistroStatus,
                                     TProdutoLoteRegistro::StatusBaixado);
        registros->Post();
        lote.ApplyUpdates(0);
    }
    transacao.Commit();
}

void TContratoItemProdutoLoteRegistroHandle::DesvinculaRegistros(const QVector<qint64>& vinculos)
{
    if (vinculos.isEmpty())
        return;
    TKxTransacao transacao(GetDefaultConnection());
    for (qint64 vinculo : vinculos) {
        // The link key leads back to its register through a query.
        const auto linhas = kxsql::Select(GetDefaultConnection(),
                                          QStringLiteral("SELECT FK_PRODUTOLOTEREGISTRO FROM CONTRATOITEMPRODLTREGISTRO "
                                                         "WHERE PK_CONTRATOITEMPRODLTREGISTRO = :VINCULO"),
                                          {{QStringLiteral("VINCULO"), vinculo}});
        if (linhas.isEmpty())
            continue;  // untied already
        TProdutoLote lote;
        // CarregaLote throws if the register has vanished since the link was read.
        cipl::CarregaLote(lote, kxsql::Key(linhas.first().at(0)));
        TProdutoLoteRegistro* registros = lote.GetRegistros();
        TContratoItemProdLoteRegistro* ligacoes = registros->ItensContrato();
        // The link is deleted only when it is found in the lot's copy. The register returns to
        // StatusDisponivel either way.
        if (ligacoes->LocatePK(vinculo))
            ligacoes->Delete();
        registros->Edit();
        registros->SetFieldAsInteger(TProdutoLoteRegistro::fk_produtoLoteRegistroStatus,
                                     TProdutoLoteRegistro::StatusDisponivel);
        registros->Post();
        lote.ApplyUpdates(0);
    }
    transacao.Commit();
}

TContratoItemProdutoLoteRegistroHandle::TInclusao TContratoItemProdutoLoteRegistroHandle::IncluiRegistro(
    const QString& produto, qint64 lote, const QString& registro, const QString& descricao, qint64 item)
{
    // Surrounding spaces are dropped before anything else. For example, "  ab12 " is stored as
    // "ab12", while the duplicate check below looks for "AB12".
    const QString numero = registro.trimmed();
    if (numero.isEmpty())
        return TInclusao::Vazio;
    // This check runs before the transaction opens. Any row of that product and lot with the
    // upper-cased number gives Existente and writes nothing.
    if (TProdutoLoteDAO::SQLRegistroProduto(produto, lote, numero.toUpper()).PrimeiroValor().isValid())
        return TInclusao::Existente;
    {
        // The braces end the transaction object before Incluido is returned.
        TKxTransacao transacao(GetDefaultConnection());
        TProdutoLote objeto;
        if (!objeto.LoadByPk(lote))
            throw EKxError(QString::fromUtf8("-O lote %1 não existe.").arg(lote));
        TProdutoLoteRegistro* registros = objeto.GetRegistros();
        registros->Append();
        registros->SetFieldAsString(TProdutoLoteRegistro::registro, numero);
        registros->SetFieldAsString(TProdutoLoteRegistro::descricao, descricao.trimmed());
        registros->SetFieldAsInteger(TProdutoLoteRegistro::fk_produtoLoteRegistroStatus,
                                     TProdutoLoteRegistro::StatusBaixado);
        registros->Post();
        TContratoItemProdLoteRegistro* vinculos = registros->ItensContrato();
        vinculos->Append();
        vinculos->SetFieldAsInteger(TContratoItemProdLoteRegistro::fk_ContratoItem, item);
        // The new register's key is copied into the link only when it is already positive after
        // Post. Otherwise the link field stays as Append left it.
        if (const qint64 novo = registros->GetFieldAsLargeInt(TProdutoLoteRegistro::pk_produtoLoteRegistro); novo > 0)
            vinculos->SetFieldAsInteger(TContratoItemProdLoteRegistro::fk_produtoLoteRegistro, novo);
        vinculos->Post();
        objeto.ApplyUpdates(0);
        transacao.Commit();
    }
    return TInclusao::Incluido;
}
