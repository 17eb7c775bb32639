/*
 * Links and unlinks the registrations an order or note item carries, writing link rows and
 * changing each registration's status. CarregaRegistrosItem opens the item's current registrations
 * and CarregaRegistrosDisponiveis the ones that can be added; the caller marks keys taken from
 * ChaveDisponivel and ChaveItem with MarcaInclusao and MarcaExclusao. Grava then links every
 * marked available row and unlinks every marked item row in one transaction. The mode, by lot or
 * by group, is read from the configuration on each call, so the lists, the key columns and the
 * link tables only agree while that setting stays the same between loading and saving.
 */
#include "itemloteregistrohandle.h"

#include "produtolote.h"

#include "config.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "checkacess.h"
#include "kxsql.h"

namespace itemloteregistro {

// The link tables and their key columns, by mode and kind.
struct TLigacao {
    QString Tabela;
    // Primary key column of the link table; CarregaRegistrosItem selects it into the item list so
    // Desliga can delete the exact link row.
    QString Chave;
    QString Item;
    QString Registro;
};

// Picks one of four link tables: order or note by kind, product lot or lot group by mode; for
// example porGrupo false with pedido true gives ITEMPEDIDOPRODLOTEREGISTRO keyed by FK_ITEMPEDIDO
// and FK_PRODUTOLOTEREGISTRO.
TLigacao Ligacao(bool porGrupo, bool pedido)
{
    if (porGrupo)
        return pedido ? TLigacao{QStringLiteral("ITEMPEDIDOGRUPOLOTEREGISTRO"), QStringLiteral("PK_ITEMPEDIDOGRUPOLOTEREGISTRO"),
                                 QStringLiteral("FK_ITEMPEDIDO"), QStringLiteral("FK_GRUPOLOTEREGISTRO")}
                      : TLigacao{QStringLiteral("ITEMNOTAGRUPOLOTEREGISTRO"), QStringLiteral("PK_ITEMNOTAGRUPOLOTEREGISTRO"),
                                 QStringLiteral("FK_ITEMNOTA"), QStringLiteral("FK_GRUPOLOTEREGISTRO")};
    return pedido ? TLigacao{QStringLiteral("ITEMPEDIDOPRODLOTEREGISTRO"), QStringLiteral("PK_ITEMPEDIDOPRODLOTEREGISTRO"),
                             QStringLiteral("FK_ITEMPEDIDO"), QStringLiteral("FK_PRODUTOLOTEREGISTRO")}
                  : TLigacao{QStringLiteral("ITEMNOTAPRODLOTEREGISTRO"), QStringLiteral("PK_ITEMNOTAPRODLOTEREGISTRO"),
                             QStringLiteral("FK_ITEMNOTA"), QStringLiteral("FK_PRODUTOLOTEREGISTRO")};
}

std::unique_ptr<TKxDataSet> Abre(const QString& sql, const QVariantMap& parametros)
{
    // The caller owns the returned query, which is already opened with every parameter bound by
    // name.
    std::unique_ptr<TKxDataSet> consulta(TKxDataSet::CreateQuery(sql));
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        consulta->SetParamByName(it.key(), it.value());
    consulta->Open();
    return consulta;
}

QVariant Campo(TKxDataSet* dados, const QString& campo)
{
    // A missing, closed or empty list yields an invalid QVariant instead of reading a field.
    if (!dados || !dados->Active() || dados->IsEmpty())
        return {};
    return dados->FieldByName(campo)->Value();
}

QString ChaveDe(TKxDataSet* dados, bool porGrupo)
{
    const QVariant valor = Campo(dados, porGrupo ? QStringLiteral("PK_GRUPOLOTEREGISTRO")
                                                 : QStringLiteral("PK_PRODUTOLOTEREGISTRO"));
    // A null key gives an empty string, which MarcaInclusao and MarcaExclusao ignore, so the mark
    // sets never hold an empty key.
    return valor.isValid() && !valor.isNull() ? QString::number(valor.toLongLong()) : QString();
}

void NaoTratado(const QString& tipo)
{
    Mensagem(QStringLiteral("Tipo de Documento: [") + tipo + QString::fromUtf8("] não tratado!"));
}

// Hands each row of `dados` whose registration is marked to `trata`; a
// document kind without registrations is refused row by row.
template <typename Trata>
void ParaCadaMarcado(TKxDataSet* dados, const QString& campo, const QSet<QString>& marcados, bool tratado,
                     const QString& tipoDocumento, Trata trata)
{
    // With nothing marked the list's cursor is left where it was; otherwise the loop leaves it
    // past the last row.
    if (!dados || !dados->Active() || marcados.isEmpty())
        return;
    for (dados->First(); !dados->Eof(); dados->Next()) {
        // Keys are compared as decimal text, the same form ChaveDe produces, so registration 1234
        // matches the mark "1234".
        const qint64 registro = dados->FieldByName(campo)->AsLargeInt();
        if (!marcados.contains(QString::number(registro)))
            continue;
        // An untreated document type writes nothing and shows one message for each marked row.
        if (!tratado) {
            NaoTratado(tipoDocumento);
            continue;
        }
        trata(registro);
    }
}

// A registration already linked to the item keeps its one link.
void Liga(TKxConnection* conexao, const TLigacao& ligacao, qint64 item, qint64 registro)
{
    // Looks up an existing link of this item to this registration before inserting.
    const QVector<kxsql::TRow> existe = kxsql::Select(
        conexao, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :ITEM AND %3 = :REGISTRO")
                     .arg(ligacao.Tabela, ligacao.Item, ligacao.Registro),
        {{QStringLiteral("ITEM"), item}, {QStringLiteral("REGISTRO"), registro}});
    if (existe.isEmpty())
        kxsql::Exec(conexao,
                    QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (:PK, :ITEM, :REGISTRO)")
                        .arg(ligacao.Tabela, ligacao.Chave, ligacao.Item, ligacao.Registro),
                    {{QStringLiteral("PK"), conexao->NextID(ligacao.Tabela, true)},
                     {QStringLiteral("ITEM"), item},
                     {QStringLiteral("REGISTRO"), registro}});
}

void Desliga(TKxConnection* conexao, const TLigacao& ligacao, TKxDataSet* item)
{
    // Deletes by the link key on the item list's current row, which ParaCadaMarcado has positioned
    // on the registration being handled.
    kxsql::Exec(conexao, QStringLiteral("DELETE FROM %1 WHERE %2 = :PK").arg(ligacao.Tabela, ligacao.Chave),
                {{QStringLiteral("PK"), item->FieldByName(ligacao.Chave)->AsLargeInt()}});
}

} // namespace itemloteregistro

// The type is trimmed, so " 2 " counts as an order and gives kind "P"; every other type, including
// "3", "4" and unknown ones, gives "N".
TItemLoteRegistroHandle::TItemLoteRegistroHandle(const QString& tipoDocumento)
    : m_tipoDocumento(tipoDocumento.trimmed()),
      m_tipo(tipoDocumento.trimmed() == TipoPedidoSaida ? QStringLiteral("P") : QStringLiteral("N"))
{
}

TItemLoteRegistroHandle::~TItemLoteRegistroHandle() = default;

bool TItemLoteRegistroHandle::RegistroPorGrupo()
{
    // Read from the general configuration on every call; only a trimmed value of "1" selects the
    // group mode.
    return TConfig(TConfig::GeneralName).GetValue(QStringLiteral("RegistroPorGrupo")).toString().trimmed() ==
           QLatin1String("1");
}

bool TItemLoteRegistroHandle::TipoTratado() const
{
    // Only types "2", "3" and "4" are written; ParaCadaMarcado refuses marks for any other.
    return m_tipoDocumento == TipoPedidoSaida || m_tipoDocumento == TipoNotaEntrada ||
           m_tipoDocumento == TipoNotaSaida;
}

void TItemLoteRegistroHandle::CarregaRegistrosItem(qint64 item, qint64 cliFor, qint64 documento)
{
    const bool porGrupo = RegistroPorGrupo();
    // Kind "P" selects the order link tables, any other kind the note link tables.
    const itemloteregistro::TLigacao ligacao = itemloteregistro::Ligacao(porGrupo, m_tipo == QLatin1String("P"));
    QString sql;
    if (porGrupo)
        sql = QStringLiteral("SELECT R.*, G.DATAENTRADA, L.%1 FROM %2 L "
                             "INNER JOIN GRUPOLOTEREGISTRO R ON R.PK_GRUPOLOTEREGISTRO = L.FK_GRUPOLOTEREGISTRO "
                             "INNER JOIN GRUPOLOTE G ON G.PK_GRUPOLOTE = R.FK_GRUPOLOTE ");
    else
        sql = QStringLiteral("SELECT R.*, PL.FK_PRODUTO, L.%1 FROM %2 L "
                             "INNER JOIN PRODUTOLOTEREGISTRO R ON R.PK_PRODUTOLOTEREGISTRO = L.FK_PRODUTOLOTEREGISTRO "
                             "INNER JOIN PRODUTOLOTE PL ON PL.PK_PRODUTOLOTE = R.FK_PRODUTOLOTE ");
    // Fills %1 with the link key and %2 with the link table before the joins are appended, because
    // the appended text reuses %1 for the item column.
    sql = sql.arg(ligacao.Chave, ligacao.Tabela);
    // The joins keep only links whose item belongs to the given document and client or supplier.
    sql += QStringLiteral("INNER JOIN ITEMPEDIDONOTA I ON I.PK_ITEMPEDIDONOTA = L.%1 "
                          "INNER JOIN PEDIDONOTA P ON P.PK_PEDIDONOTA = I.FK_PEDIDONOTA "
                          "WHERE L.%1 = :ITEM AND P.FK_CLIFOR = :CLIFOR AND P.PK_PEDIDONOTA = :DOCUMENTO")
               .arg(ligacao.Item);
    // An order keeps in its group list only the registrations it still holds.
    if (porGrupo && m_tipo == QLatin1String("P"))
        sql += QStringLiteral(" AND R.FK_PRODUTOLOTEREGISTROSTATUS = 2");
    sql += QStringLiteral(" ORDER BY R.REGISTRO");
    m_item = itemloteregistro::Abre(sql, {{QStringLiteral("ITEM"), item},
                                          {QStringLiteral("CLIFOR"), cliFor},
                                          {QStringLiteral("DOCUMENTO"), documento}});
}

void TItemLoteRegistroHandle::CarregaRegistrosDisponiveis(const QString& produto, int grupoProduto, int status)
{
    // Inclusion marks name rows of the previous available list, so they are dropped; exclusion
    // marks are kept.
    m_inclusao.clear();
    if (!RegistroPorGrupo()) {
        // In lot mode the list holds the product's registrations with the given status, grouped by
        // lot entry date.
        m_disponiveis = itemloteregistro::Abre(
            QStringLiteral("SELECT PL.*, R.REGISTRO, R.DESCRICAO, R.PK_PRODUTOLOTEREGISTRO FROM PRODUTOLOTE PL "
                           "INNER JOIN PRODUTOLOTEREGISTRO R ON R.FK_PRODUTOLOTE = PL.PK_PRODUTOLOTE "
                           "WHERE PL.FK_PRODUTO = :PRODUTO AND R.FK_PRODUTOLOTEREGISTROSTATUS = :STATUS "
                           "ORDER BY PL.DATAENTRADA, PL.PK_PRODUTOLOTE, R.REGISTRO, R.PK_PRODUTOLOTEREGISTRO"),
            {{QStringLiteral("PRODUTO"), produto}, {QStringLiteral("STATUS"), status}});
        return;
    }
    QString sql = QStringLiteral(
        "SELECT G.*, R.REGISTRO, R.DESCRICAO, R.PK_GRUPOLOTEREGISTRO, R.DATAGARANTIA FROM GRUPOLOTE G "
        "INNER JOIN GRUPOLOTEREGISTRO R ON R.FK_GRUPOLOTE = G.PK_GRUPOLOTE "
        "WHERE G.FK_GRUPOPROD = :GRUPO AND R.FK_PRODUTOLOTEREGISTROSTATUS = :STATUS");
    QVariantMap parametros{{QStringLiteral("GRUPO"), grupoProduto}, {QStringLiteral("STATUS"), status}};
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    // When the company is loaded and its commercial preference ExibirRegistroVendedor is set, only
    // registrations whose salesperson belongs to the current cooperator, or whose group lies in
    // one of that cooperator's cells, are listed.
    if (empresa && empresa->Active() && !empresa->IsEmpty() &&
        empresa->GetPrefComercial()->GetFieldAsBoolean(TPrefComercial::ExibirRegistroVendedor)) {
        sql += QStringLiteral(
            " AND (R.FK_VENDEDOR IN (SELECT C.PK_CLIFOR FROM ALLCLIFOR C WHERE C.FK_COOPERADORVENDEDOR = :COOPERADOR) "
            "OR G.FK_CELULA IN (SELECT CC.FK_CELULA FROM WFCELULACOOPERADOR CC WHERE CC.FK_COOPERADOR = :COOPERADOR))");
        parametros.insert(QStringLiteral("COOPERADOR"), CheckAcess()->IdCooperador());
    }
    sql += QStringLiteral(" ORDER BY R.REGISTRO, G.DATAENTRADA");
    m_disponiveis = itemloteregistro::Abre(sql, parametros);
}

void TItemLoteRegistroHandle::SetDataSourceItem(TKxDataSource* ds)
{
    if (ds)
        ds->SetDataSet(m_item.get());
}

void TItemLoteRegistroHandle::SetDataSourceDisponivel(TKxDataSource* ds)
{
    if (ds)
        ds->SetDataSet(m_disponiveis.get());
}

QString TItemLoteRegistroHandle::ChaveDisponivel() const
{
    // Reads PK_GRUPOLOTEREGISTRO or PK_PRODUTOLOTEREGISTRO according to the current mode.
    return itemloteregistro::ChaveDe(m_disponiveis.get(), RegistroPorGrupo());
}

QString TItemLoteRegistroHandle::ChaveItem() const
{
    return itemloteregistro::ChaveDe(m_item.get(), RegistroPorGrupo());
}

void TItemLoteRegistroHandle::MarcaInclusao(const QString& chave, bool marcado)
{
    // An empty key, as ChaveDe returns for no row, changes no set.
    if (chave.isEmpty())
        return;
    if (marcado)
        m_inclusao.insert(chave);
    else
        m_inclusao.remove(chave);
}

void TItemLoteRegistroHandle::MarcaExclusao(const QString& chave, bool marcado)
{
    if (chave.isEmpty())
        return;
    // Marking a key twice keeps one entry, since the marks are a set.
    if (marcado)
        m_exclusao.insert(chave);
    else
        m_exclusao.remove(chave);
}

QVariant TItemLoteRegistroHandle::CampoDisponivel(const QString& campo) const
{
    return itemloteregistro::Campo(m_disponiveis.get(), campo);
}

QVariant TItemLoteRegistroHandle::CampoItem(const QString& campo) const
{
    return itemloteregistro::Campo(m_item.get(), campo);
}

// Each marked registration is linked and moved by its own key, whatever lot
// it belongs to: several lots of the product may be listed together.
void TItemLoteRegistroHandle::GravaRegistrosLote(qint64 item, TKxConnection* conexao)
{
    // Lot-mode link table, chosen by the document kind.
    const itemloteregistro::TLigacao ligacao = itemloteregistro::Ligacao(false, m_tipo == QLatin1String("P"));
    itemloteregistro::ParaCadaMarcado(m_disponiveis.get(), QStringLiteral("PK_PRODUTOLOTEREGISTRO"), m_inclusao,
                                      TipoTratado(), m_tipoDocumento, [&](qint64 registro) {
                                          itemloteregistro::Liga(conexao, ligacao, item, registro);
                                          // An entry note sets the registration to status 1; an
                                          // outgoing order or note sets it to status 2.
                                          if (m_tipoDocumento == TipoNotaEntrada)
                                              LiberaRegistroLote(registro, conexao);
                                          else
                                              BaixaRegistroLote(registro, conexao);
                                      });
}

void TItemLoteRegistroHandle::ExcluiRegistrosLote(TKxConnection* conexao)
{
    const itemloteregistro::TLigacao ligacao = itemloteregistro::Ligacao(false, m_tipo == QLatin1String("P"));
    itemloteregistro::ParaCadaMarcado(m_item.get(), QStringLiteral("PK_PRODUTOLOTEREGISTRO"), m_exclusao,
                                      TipoTratado(), m_tipoDocumento, [&](qint64 registro) {
                                          // Exclusion reverses the inclusion's status change: an
                                          // entry note sets status 2, other types status 1.
                                          if (m_tipoDocumento == TipoNotaEntrada)
                                              BaixaRegistroLote(registro, conexao);
                                          else
                                              LiberaRegistroLote(registro, conexao);
                                          // The link removed is the one on the item list's current
                                          // row, read through the link key column the item query
                                          // selected.
                                          itemloteregistro::Desliga(conexao, ligacao, m_item.get());
                                      });
}

void TItemLoteRegistroHandle::GravaRegistrosGrupo(qint64 item, TKxConnection* conexao)
{
    const itemloteregistro::TLigacao ligacao = itemloteregistro::Ligacao(true, m_tipo == QLatin1String("P"));
    itemloteregistro::ParaCadaMarcado(
        m_disponiveis.get(), QStringLiteral("PK_GRUPOLOTEREGISTRO"), m_inclusao, TipoTratado(), m_tipoDocumento,
        [&](qint64 registro) {
            itemloteregistro::Liga(conexao, ligacao, item, registro);
            if (m_tipoDocumento == TipoNotaEntrada)
                LiberaRegistroGrupo(registro, conexao);
            else
                BaixaRegistroGrupo(registro,
                                   m_disponiveis->FieldByName(QStringLiteral("DATAGARANTIA"))->AsDateTime().date(),
                                   conexao);
        });
}

// Only this item's link of the registration goes: another document holding
// the same registration keeps its own.
void TItemLoteRegistroHandle::ExcluiRegistrosGrupo(TKxConnection* conexao)
{
    const itemloteregistro::TLigacao ligacao = itemloteregistro::Ligacao(true, m_tipo == QLatin1String("P"));
    itemloteregistro::ParaCadaMarcado(
        m_item.get(), QStringLiteral("PK_GRUPOLOTEREGISTRO"), m_exclusao, TipoTratado(), m_tipoDocumento,
        [&](qint64 registro) {
            // The link row goes before the registration's status is changed, both in the caller's
            // transaction.
            itemloteregistro::Desliga(conexao, ligacao, m_item.get());
            if (m_tipoDocumento == TipoNotaEntrada)
                BaixaRegistroGrupo(registro, m_item->FieldByName(QStringLiteral("DATAGARANTIA"))->AsDateTime().date(),
                                   conexao);
            else
                LiberaRegistroGrupo(registro, conexao);
        });
}

void TItemLoteRegistroHandle::Grava(qint64 item)
{
    TKxConnection* conexao = GetDefaultConnection();
    // Every write below shares this transaction; Commit is reached only after all of them have
    // returned.
    TKxTransacao transacao(conexao);
    // Inclusions from the available list come before exclusions from the item list, each in the
    // mode read here.
    if (RegistroPorGrupo()) {
        GravaRegistrosGrupo(item, conexao);
        ExcluiRegistrosGrupo(conexao);
    } else {
        GravaRegistrosLote(item, conexao);
        ExcluiRegistrosLote(conexao);
    }
    transacao.Commit();
}

void TItemLoteRegistroHandle::BaixaRegistroLote(qint64 registro, TKxConnection* conexao)
{
    // Sets the lot registration to status 2.
    kxsql::Exec(conexao,
                QStringLiteral("UPDATE PRODUTOLOTEREGISTRO SET FK_PRODUTOLOTEREGISTROSTATUS = 2 "
                               "WHERE PK_PRODUTOLOTEREGISTRO = :REGISTRO"),
                {{QStringLiteral("REGISTRO"), registro}});
}

void TItemLoteRegistroHandle::LiberaRegistroLote(qint64 registro, TKxConnection* conexao)
{
    // Sets the lot registration to status 1.
    kxsql::Exec(conexao,
                QStringLiteral("UPDATE PRODUTOLOTEREGISTRO SET FK_PRODUTOLOTEREGISTROSTATUS = 1 "
                               "WHERE PK_PRODUTOLOTEREGISTRO = :REGISTRO"),
                {{QStringLiteral("REGISTRO"), registro}});
}

void TItemLoteRegistroHandle::BaixaRegistroGrupo(qint64 registro, const QDate& dataGarantia, TKxConnection* conexao)
{
    kxsql::Exec(conexao,
                QStringLiteral("UPDATE GRUPOLOTEREGISTRO SET FK_PRODUTOLOTEREGISTROSTATUS = 2, DATAGARANTIA = :GARANTIA "
                               "WHERE PK_GRUPOLOTEREGISTRO = :REGISTRO"),
                {{QStringLiteral("REGISTRO"), registro},
                 {QStringLiteral("GARANTIA"), dataGarantia.isValid() ? QVariant(dataGarantia) : QVariant()}});
}

void TItemLoteRegistroHandle::LiberaRegistroGrupo(qint64 registro, TKxConnection* conexao)
{
    // Sets the group registration to status 1 and clears its warranty date.
    kxsql::Exec(conexao,
                QStringLiteral("UPDATE GRUPOLOTEREGISTRO SET FK_PRODUTOLOTEREGISTROSTATUS = 1, DATAGARANTIA = NULL "
                               "WHERE PK_GRUPOLOTEREGISTRO = :REGISTRO"),
                {{QStringLiteral("REGISTRO"), registro}});
}
