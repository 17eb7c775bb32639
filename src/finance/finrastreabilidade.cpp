/*
 * Fills a caller's data set with a flat listing of the documents behind a finance title, chosen by
 * the title's origin code. Rastrear prepares the destination, defining its seven fields when it
 * has none and indexing it by emission date. It then dispatches the origin code to one Listagem
 * method. Each method queries its source tables and appends one row per document found through
 * Linha, sometimes following links to notes and orders. An unknown origin leaves the listing
 * empty, and errors other than EKxAbort are rewrapped with a traceability prefix.
 */
#include "finrastreabilidade.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdateutils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "notaentradadao.h"
#include "notasaidadao.h"
#include "sqlcomando.h"

#include <QDate>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace finrastreabilidade {

// One level of the listing: the statement with the document key bound.
std::unique_ptr<TKxDataSet> Abre(const TSqlComando& comando)
{
    // The returned data set is already open, so callers test IsEmpty or walk it at once.
    std::unique_ptr<TKxDataSet> query = comando.CriaQuery();
    query->Open();
    return query;
}

// Binds the single key as :CHAVE; every single-key statement in this file names its parameter so.
std::unique_ptr<TKxDataSet> Abre(const QString& sql, int chave)
{
    return Abre(TSqlComando{sql, {{QStringLiteral("CHAVE"), chave}}});
}

// A null field gives an empty string; date values go through KxDateToStr, and any other value is
// trimmed text.
QString Texto(const TKxDataSet* query, const char* campo)
{
    const TKxField* field = query->FieldByName(QString::fromUtf8(campo));
    if (field->IsNull())
        return QString();
    const QVariant valor = field->Value();
    if (valor.metaType().id() == QMetaType::QDate)
        return KxDateToStr(valor.toDate());
    return field->AsString().trimmed();
}

// The raw value, so a null stays null when Linha writes it.
QVariant Valor(const TKxDataSet* query, const QString& campo)
{
    return query->FieldByName(campo)->Value();
}

QVariant Valor(const TKxDataSet* query, const char* campo)
{
    return Valor(query, QString::fromUtf8(campo));
}

// "Docto.Pago: ... Dt.Docto.: ..." of a settlement that names its document.
QString ComplementoDocumento(const TKxDataSet* query, const char* campoNumero)
{
    // A settlement with a blank document number adds no complement at all, not even its date.
    const QString numero = Texto(query, campoNumero);
    if (numero.isEmpty())
        return QString();
    return QStringLiteral("Docto.Pago: ") + numero + QStringLiteral(" ") + QStringLiteral("Dt.Docto.: ") +
           Texto(query, "DTEMISSAODOCTO");
}

// Wraps the destination data set; each Origem method appends rows through Linha, and the class
// keeps no other state.
class Listagem {
public:
    explicit Listagem(TKxDataSet* destino) : m_destino(destino) {}

    void Linha(int origem, const QVariant& id, const QString& descricao, const QString& numero,
               const QString& complemento, const QVariant& emissao, const QVariant& empresa = QVariant())
    {
        // Each row is appended and posted on its own, so rows written before a later failure
        // remain in the destination.
        m_destino->Append();
        m_destino->FieldByName(QStringLiteral("FK_ORIGEMDOC"))->SetValue(origem);
        m_destino->FieldByName(QStringLiteral("FK_ORIGEMDOCID"))->SetValue(id);
        m_destino->FieldByName(QStringLiteral("DOCTODESC"))->SetValue(descricao);
        m_destino->FieldByName(QStringLiteral("DOCTONUMERO"))->SetValue(numero);
        m_destino->FieldByName(QStringLiteral("DOCTOCOMPL"))->SetValue(complemento);
        m_destino->FieldByName(QStringLiteral("DOCTODTEMISSAO"))->SetValue(emissao);
        // FK_EMPRESA is written only when the destination has that field; DefineCampos creates it,
        // but a destination defined by the caller may lack it.
        if (TKxField* campoEmpresa = m_destino->FindField(QStringLiteral("FK_EMPRESA")))
            campoEmpresa->SetValue(empresa);
        m_destino->Post();
    }

    // An order of the older order table; origin 10 or 15 by its kind.
    void PedidoAntigo(const TKxDataSet* pedido, int origem)
    {
        const QString seuPedido = Texto(pedido, "SEUPEDIDO");
        // The complement is left empty when the order has no customer order number.
        Linha(origem, Valor(pedido, "PK_PEDIDO"), QStringLiteral("PEDIDO"), Texto(pedido, "NUMERO"),
              seuPedido.isEmpty() ? QString() : QStringLiteral("Seu Pedido: ") + seuPedido, Valor(pedido, "EMISSAO"));
    }

    // Answers whether the note was found.
    bool NotaAntiga(int chave, std::unique_ptr<TKxDataSet>* nota)
    {
        *nota = Abre(QStringLiteral("SELECT PK_NotaFiscal, Emissao, NumeroNota, FK_SerieNota, FK_Pedido "
                                    "FROM FatNotaFiscal WHERE PK_NotaFiscal = :CHAVE"),
                     chave);
        // The caller's pointer holds the note either way, so it can read FK_PEDIDO after a true
        // answer.
        if ((*nota)->IsEmpty())
            return false;
        Linha(20, Valor(nota->get(), "PK_NOTAFISCAL"), QStringLiteral("NOTA FISCAL"), Texto(nota->get(), "NUMERONOTA"),
              QString(), Valor(nota->get(), "EMISSAO"));
        return true;
    }

    void Origem10(int origem, int chave)
    {
        // Origins 10 and 15 both list the order with the origin they were called with.
        auto pedido = Abre(QStringLiteral("SELECT PK_Pedido, Numero, Emissao, SeuPedido, TipoPedido "
                                          "FROM FatPedido WHERE PK_Pedido = :CHAVE"),
                           chave);
        if (!pedido->IsEmpty())
            PedidoAntigo(pedido.get(), origem);
    }

    // Lists the older note first, then each order linked to it in FatPedidoNota, with origin 10
    // for order kind "S" and 15 otherwise.
    void Origem20(int chave)
    {
        std::unique_ptr<TKxDataSet> nota;
        if (!NotaAntiga(chave, &nota) || chave < 1)
            return;
        auto links = Abre(QStringLiteral("SELECT FK_NotaFiscal, FK_Pedido FROM FatPedidoNota "
                                         "WHERE FK_NotaFiscal = :CHAVE"),
                          chave);
        for (links->First(); !links->Eof(); links->Next()) {
            auto pedido = Abre(QStringLiteral("SELECT NUMERO, PK_PEDIDO, EMISSAO, SEUPEDIDO, TIPOPEDIDO "
                                              "FROM FatPedido WHERE PK_Pedido = :CHAVE"),
                               Valor(links.get(), "FK_PEDIDO").toInt());
            if (pedido->IsEmpty())
                return;
            PedidoAntigo(pedido.get(), Texto(pedido.get(), "TIPOPEDIDO") == QLatin1String("S") ? 10 : 15);
        }
    }

    void Origem30(int chave)
    {
        auto conhecimento = Abre(QStringLiteral("SELECT PK_ConhecTransp, Numero, Emissao, SubSerie, Especie, "
                                                "FK_NotaFiscal FROM FatConhecTransp WHERE PK_ConhecTransp = :CHAVE"),
                                 chave);
        if (conhecimento->IsEmpty())
            return;
        Linha(30, Valor(conhecimento.get(), "PK_CONHECTRANSP"), QStringLiteral("CONHECIMENTO DE TRANSPORTE"),
              Texto(conhecimento.get(), "NUMERO"),
              QStringLiteral("Sub-Série: ") + Texto(conhecimento.get(), "SUBSERIE") + QStringLiteral(" Espécie: ") +
                  Texto(conhecimento.get(), "ESPECIE"),
              Valor(conhecimento.get(), "EMISSAO"));
        // A conveyance note key below 1 means no note is linked, and the listing stops after the
        // note line.
        const int chaveNota = Valor(conhecimento.get(), "FK_NOTAFISCAL").toInt();
        if (chaveNota < 1)
            return;
        std::unique_ptr<TKxDataSet> nota;
        if (!NotaAntiga(chaveNota, &nota))
            return;
        // The note's own order key is followed; a key below 1 ends the listing there.
        const int chavePedido = Valor(nota.get(), "FK_PEDIDO").toInt();
        if (chavePedido < 1)
            return;
        auto pedido = Abre(QStringLiteral("SELECT PK_Pedido, Numero, Emissao, SeuPedido, TipoPedido "
                                          "FROM FatPedido WHERE PK_Pedido = :CHAVE"),
                           chavePedido);
        if (!pedido->IsEmpty())
            PedidoAntigo(pedido.get(), Texto(pedido.get(), "TIPOPEDIDO") == QLatin1String("E") ? 10 : 15);
    }

    void Origem40(int chave)
    {
        // The same key is tried as a fixed receivable first; the fixed payables are read only when
        // no receivable matches.
        auto receita = Abre(QStringLiteral("SELECT numDocto, descricao AS \"descricaotitulo\", pk_crecauto, "
                                           "dtcadastro, dtocorrencia FROM fincrecauto WHERE pk_crecauto = :CHAVE"),
                            chave);
        if (!receita->IsEmpty()) {
            Linha(40, Valor(receita.get(), "PK_CRECAUTO"), QStringLiteral("TÍTULO RECEITA FIXA"),
                  Texto(receita.get(), "NUMDOCTO"), QString(), Valor(receita.get(), "DTCADASTRO"));
            return;
        }
        auto despesa = Abre(QStringLiteral("SELECT numDocto, descricao AS \"descricaotitulo\", pk_cpagauto, "
                                           "dtcadastro, dtocorrencia FROM fincpagauto WHERE pk_cpagauto = :CHAVE"),
                            chave);
        if (!despesa->IsEmpty())
            Linha(40, Valor(despesa.get(), "PK_CPAGAUTO"), QStringLiteral("TÍTULO DESPESA FIXA"),
                  Texto(despesa.get(), "NUMDOCTO"), QString(), Valor(despesa.get(), "DTCADASTRO"));
    }

    void Origem50(int chave)
    {
        // Only the first row is listed; a settlement linked to several receivables shows the one
        // with the lowest key.
        auto titulo = Abre(QStringLiteral("SELECT crec.pk_crec, crec.numdocto, crec.descricao, baixa.dtrecebimento, "
                                          "baixa.numdoctorec, baixa.dtemissaodocto "
                                          "FROM fincrec crec, fincrecdocbaixa baixa, fincrecdocbaixalink link "
                                          "WHERE crec.pk_crec = link.fk_crec "
                                          "AND link.fk_crecdocbaixa = baixa.pk_crecdocbaixa "
                                          "AND baixa.pk_crecdocbaixa = :CHAVE ORDER BY crec.pk_crec"),
                           chave);
        if (!titulo->IsEmpty())
            Linha(50, Valor(titulo.get(), "PK_CREC"),
                  QStringLiteral("TÍTULO RECEBIDO REF. ") + Texto(titulo.get(), "DESCRICAO"),
                  Texto(titulo.get(), "NUMDOCTO"), ComplementoDocumento(titulo.get(), "NUMDOCTOREC"),
                  Valor(titulo.get(), "DTRECEBIMENTO"));
    }

    void Origem60(int chave)
    {
        auto titulo = Abre(QStringLiteral("SELECT cpag.pk_cpag, cpag.numdocto, cpag.descricao, baixa.dtpagamento, "
                                          "baixa.numdoctopag, baixa.dtemissaodocto "
                                          "FROM fincpag cpag, fincpagdocbaixa baixa, fincpagdocbaixalink link "
                                          "WHERE cpag.pk_cpag = link.fk_cpag "
                                          "AND link.fk_cpagdocbaixa = baixa.pk_cpagdocbaixa "
                                          "AND baixa.pk_cpagdocbaixa = :CHAVE ORDER BY cpag.pk_cpag"),
                           chave);
        if (!titulo->IsEmpty())
            Linha(60, Valor(titulo.get(), "PK_CPAG"), QStringLiteral("TÍTULO PAGO REF. ") + Texto(titulo.get(), "DESCRICAO"),
                  Texto(titulo.get(), "NUMDOCTO"), ComplementoDocumento(titulo.get(), "NUMDOCTOPAG"),
                  Valor(titulo.get(), "DTPAGAMENTO"));
    }

    // Commissions: the note behind the receivable the commission came from.
    void Origem90(int chave)
    {
        // Goes from the payable through its commission to the receivable the commission came from
        // and the sales document behind it; only the first row by commission key is listed.
        auto comissao = Abre(QStringLiteral("SELECT FCP.PK_CPAG, FOD.DESCRICAO, PN.NUMERO, COM.REFERENCIA, PN.DATAGERACAO "
                                            "FROM FINCPAG FCP "
                                            "INNER JOIN FINORIGEMDOC FOD ON FOD.PK_ORIGEMDOC = FCP.FK_ORIGEMDOC "
                                            "INNER JOIN COMISSAOLINKCPAG CLC ON CLC.FK_CPAG = FCP.PK_CPAG "
                                            "INNER JOIN COMISSAO COM ON COM.PK_COMISSAO = CLC.FK_COMISSAO "
                                            "INNER JOIN COMISSAOLINKCREC CL ON CL.FK_COMISSAO = COM.PK_COMISSAO "
                                            "INNER JOIN FINCREC FCR ON FCR.PK_CREC = CL.FK_CREC "
                                            "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = FCR.FK_ORIGEMDOCID "
                                            "WHERE FCP.PK_CPAG = :CHAVE ORDER BY COM.PK_COMISSAO"),
                             chave);
        if (!comissao->IsEmpty())
            Linha(90, Valor(comissao.get(), "PK_CPAG"), Texto(comissao.get(), "DESCRICAO"),
                  Texto(comissao.get(), "NUMERO"), Texto(comissao.get(), "REFERENCIA"),
                  Valor(comissao.get(), "DATAGERACAO"));
    }

    // The payables a cheque of the movement paid.
    void Origem110(int chave)
    {
        // Lists every payable settled through a cheque whose movement origin key is the given key.
        auto titulos = Abre(QStringLiteral("SELECT CPag.PK_CPAG, CPag.NUMDOCTO, CPag.DTOCORRENCIA "
                                           "FROM FINMOVCTACORR Mov "
                                           "INNER JOIN fincheque chq ON (mov.fk_origemdocid = chq.pk_cheque) "
                                           "INNER JOIN fincpagchequelink chql ON (chql.fk_cpagcheque = chq.pk_cheque) "
                                           "INNER JOIN FINCPAGDOCBAIXA baixa ON (chql.fk_cpagdocbaixa = baixa.pk_cpagdocbaixa) "
                                           "INNER JOIN fincpagdocbaixalink Link ON (link.fk_cpagdocbaixa = baixa.pk_cpagdocbaixa) "
                                           "INNER JOIN fincpag CPag ON (link.fk_cpag = CPag.pk_cpag) "
                                           "WHERE mov.fk_origemDocId = :CHAVE"),
                            chave);
        for (titulos->First(); !titulos->Eof(); titulos->Next())
            Linha(40, Valor(titulos.get(), "PK_CPAG"), QStringLiteral("TITULO"), Texto(titulos.get(), "NUMDOCTO"),
                  QString(), Valor(titulos.get(), "DTOCORRENCIA"));
    }

    // An empty list returns before the query, which would otherwise have an empty IN list.
    void Origem150(const QList<int>& chaves)
    {
        if (chaves.isEmpty())
            return;
        QStringList marcas;
        QVariantMap valores;
        // One named parameter per key: keys 12 and 40 become "IN (:K0, :K1)" with K0 = 12 and K1 =
        // 40.
        for (int i = 0; i < chaves.size(); ++i) {
            const QString nome = QStringLiteral("K%1").arg(i);
            marcas << QLatin1Char(':') + nome;
            valores.insert(nome, chaves.at(i));
        }
        auto titulos = Abre(TSqlComando{
            QStringLiteral("SELECT DISTINCT crec.pk_crec, crec.numDocto, crec.descricao, baixa.dtrecebimento, "
                           "baixa.numdoctorec, baixa.dtemissaoDocto "
                           "FROM fincrec crec "
                           "INNER JOIN fincrecdocbaixalink link ON link.fk_crec = crec.pk_crec "
                           "INNER JOIN fincrecdocbaixa baixa ON baixa.pk_crecdocbaixa = link.fk_crecdocbaixa "
                           "WHERE crec.pk_crec IN (") +
                marcas.join(QStringLiteral(", ")) + QStringLiteral(")"),
            valores});
        // A receivable with several settlements can still give several distinct rows, and each is
        // listed.
        for (titulos->First(); !titulos->Eof(); titulos->Next())
            Linha(150, Valor(titulos.get(), "PK_CREC"),
                  QStringLiteral("TÍTULO RENEG. REF. ") + Texto(titulos.get(), "DESCRICAO"),
                  Texto(titulos.get(), "NUMDOCTO"), ComplementoDocumento(titulos.get(), "NUMDOCTOREC"),
                  Valor(titulos.get(), "DTRECEBIMENTO"));
    }

    void Origem210(int origem, int chave)
    {
        auto pedido = Abre(QStringLiteral("SELECT pk_pedidoNota, Numero, DataGeracao, fk_Empresa "
                                          "FROM pedidoNota WHERE pk_pedidoNota = :CHAVE"),
                           chave);
        // The origin it was called with is kept on the row, and the order's company fills
        // FK_EMPRESA.
        if (!pedido->IsEmpty())
            Linha(origem, Valor(pedido.get(), "PK_PEDIDONOTA"), QStringLiteral("PEDIDO VENDA"),
                  Texto(pedido.get(), "NUMERO"), QString(), Valor(pedido.get(), "DATAGERACAO"),
                  Valor(pedido.get(), "FK_EMPRESA"));
    }

    void Origem215(int origem, int chave)
    {
        auto nota = Abre(QStringLiteral("SELECT pn.pk_pedidoNota, pn.Numero, n.DataEmissao, pn.fk_Empresa, ne.NumeroNfe "
                                        "FROM pedidoNota pn "
                                        "INNER JOIN nota n ON (n.pk_pedidoNota = pn.pk_pedidonota) "
                                        "LEFT JOIN notaeletronica ne ON (ne.fk_pedidonota = pn.pk_pedidonota) "
                                        "WHERE pn.pk_pedidoNota = :CHAVE"),
                         chave);
        if (nota->IsEmpty())
            return;
        const QString numero = Texto(nota.get(), "NUMERO");
        const QString numeroNfe = Texto(nota.get(), "NUMERONFE");
        // Without an NF-e number the note is listed by its number; with one, the number is marked
        // as RPS and the NF-e number goes to the complement.
        if (numeroNfe.isEmpty())
            Linha(origem, Valor(nota.get(), "PK_PEDIDONOTA"), QStringLiteral("NOTA VENDA"), numero, QString(),
                  Valor(nota.get(), "DATAEMISSAO"), Valor(nota.get(), "FK_EMPRESA"));
        else
            Linha(origem, Valor(nota.get(), "PK_PEDIDONOTA"), QStringLiteral("NOTA VENDA"), QStringLiteral("RPS ") + numero,
                  QStringLiteral("NF-e ") + numeroNfe, Valor(nota.get(), "DATAEMISSAO"), Valor(nota.get(), "FK_EMPRESA"));
        // The outgoing-note DAO's statement must expose the columns "ID", "Número" and
        // "Dt.Geração", read here by those names; each order is listed with origin 210.
        auto pedidos = Abre(TNotaSaidaDAO::SqlPedidosDaNota(chave));
        for (pedidos->First(); !pedidos->Eof(); pedidos->Next())
            Linha(210, Valor(pedidos.get(), "ID"), QStringLiteral("PEDIDO"), Texto(pedidos.get(), "Número"), QString(),
                  Valor(pedidos.get(), "Dt.Geração"));
    }

    void Origem220(int origem, int chave)
    {
        auto nota = Abre(QStringLiteral("SELECT pk_pedidoNota, Numero, DataGeracao, fk_Empresa "
                                        "FROM pedidoNota WHERE pk_pedidoNota = :CHAVE"),
                         chave);
        if (nota->IsEmpty())
            return;
        Linha(origem, Valor(nota.get(), "PK_PEDIDONOTA"), QStringLiteral("NOTA COMPRA"), Texto(nota.get(), "NUMERO"),
              QString(), Valor(nota.get(), "DATAGERACAO"), Valor(nota.get(), "FK_EMPRESA"));
        // The incoming-note DAO's columns are read in upper case, "NÚMERO" and "DT.GERAÇÃO"; each
        // order is listed with origin 225.
        auto pedidos = Abre(TNotaEntradaDAO::SQLPedidosDaNota(chave));
        for (pedidos->First(); !pedidos->Eof(); pedidos->Next())
            Linha(225, Valor(pedidos.get(), "ID"), QStringLiteral("PEDIDO"), Texto(pedidos.get(), "NÚMERO"), QString(),
                  Valor(pedidos.get(), "DT.GERAÇÃO"));
    }

private:
    TKxDataSet* m_destino;
};

// The renegotiated receivables' keys; anything but whole numbers is refused,
// since the list comes from a title's column.
QList<int> Chaves(const QString& lista)
{
    QList<int> chaves;
    // Empty pieces are skipped, so "12, 40,," gives 12 and 40, while "12,a" raises an error that
    // quotes the whole list.
    for (const QString& parte : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int chave = parte.trimmed().toInt(&ok);
        if (!ok)
            throw EKxError(QStringLiteral("Lista de títulos renegociados inválida: \"%1\".").arg(lista));
        chaves << chave;
    }
    return chaves;
}

}  // namespace finrastreabilidade

void TFinRastreabilidade::DefineCampos(TKxDataSet* destino)
{
    // The destination is closed and its definitions cleared first, so calling this twice does not
    // duplicate fields.
    destino->Close();
    destino->FieldDefs().clear();
    const auto campo = [destino](const char* nome, TFieldType tipo, int tamanho) {
        TKxFieldDef def;
        def.Name = QString::fromLatin1(nome);
        def.DataType = tipo;
        def.Size = tamanho;
        destino->FieldDefs().append(def);
    };
    campo("FK_ORIGEMDOC", ftInteger, 0);
    campo("FK_ORIGEMDOCID", ftInteger, 0);
    campo("DOCTODESC", ftString, 100);
    campo("DOCTONUMERO", ftString, 40);
    campo("DOCTOCOMPL", ftString, 150);
    campo("DOCTODTEMISSAO", ftDate, 0);
    campo("FK_EMPRESA", ftInteger, 0);
}

void TFinRastreabilidade::Rastrear(TKxDataSet* destino, int origem, const QString& chaves, int chaveDocumento)
{
    using namespace finrastreabilidade;
    try {
        destino->Close();
        // Fields are defined only when the destination has none, so a layout set by the caller is
        // kept as it is.
        if (destino->FieldDefs().isEmpty())
            DefineCampos(destino);
        destino->SetConnection(GetDefaultConnection());
        destino->CreateDataSet();
        // Indexing by emission date makes the rows read in date order, whatever order the Origem
        // methods append them in.
        destino->SetIndexFields(QStringLiteral("DOCTODTEMISSAO"));
        Listagem lista(destino);
        switch (origem) {
        case 10:
        case 15:
            lista.Origem10(origem, chaveDocumento);
            break;
        case 20:
            lista.Origem20(chaveDocumento);
            break;
        case 30:
            lista.Origem30(chaveDocumento);
            break;
        case 40:
            lista.Origem40(chaveDocumento);
            break;
        case 50:
            lista.Origem50(chaveDocumento);
            break;
        case 60:
            lista.Origem60(chaveDocumento);
            break;
        // Origins 90, 400 and 1000 all take the commission listing.
        case 90:
        case 400:
        case 1000:
            lista.Origem90(chaveDocumento);
            break;
        case 110:
            lista.Origem110(chaveDocumento);
            break;
        case 150:
            // Only origin 150 parses the text list of keys; for it, chaveDocumento is not used.
            lista.Origem150(Chaves(chaves));
            break;
        case 210:
            lista.Origem210(origem, chaveDocumento);
            break;
        case 215:
            lista.Origem215(origem, chaveDocumento);
            break;
        case 220:
            lista.Origem220(origem, chaveDocumento);
            break;
        // Any other origin leaves the destination created but empty.
        default:
            break;
        }
        // Leaves the cursor on the first row for the caller.
        destino->First();
    } catch (const EKxAbort&) {
        throw;
    } catch (const EKxError& e) {
        throw EKxError(QStringLiteral("-Erro na busca das informações de rastreabilidade do título !\r\n>> ") +
                       e.Message());
    }
}
