// A new outgoing note made from a cancelled one, a discount on the note's
// total spread over its items, and the rows of the pre-billing summary.
#include "notasaidahandle.h"

#include "itemcentrocusto.h"
#include "itemnotasaida.h"
#include "notasaida.h"
#include "notasaidadao.h"
#include "pedidonotamensagem.h"

#include "condpagto.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "sqlcomando.h"
#include "kxsql.h"

#include <QTime>

namespace notasaidacopia {

// Creates a new outgoing note from a selected cancelled note, spreads a note-level discount over
// its items, and finds the pre-billing rows behind a note. CopiaNotaCancelada reads the selected
// note's fields through Campo and the Copia helpers, which leave a field at its default when the
// source column is absent or null. It then copies messages, items and each item's cost centres
// through queries from TNotaSaidaDAO and applies the whole note once. Only after that apply does
// it move the pre-billing links to the new items. RateiaDesconto keeps validation off and restores
// the item cursor through the two guard classes.
class TSemValidacao final {
public:
    explicit TSemValidacao(TBusiness* objeto) : m_objeto(objeto) { m_objeto->DisableValidation(); }
    ~TSemValidacao() { m_objeto->EnableValidation(); }
    TSemValidacao(const TSemValidacao&) = delete;
    TSemValidacao& operator=(const TSemValidacao&) = delete;

private:
    TBusiness* m_objeto;
};

class TGuardaPosicao final {
public:
    // Saves the cursor position only when the dataset is open. The destructor then pops the
    // bookmark only if one was pushed.
    explicit TGuardaPosicao(TBusiness* objeto) : m_objeto(objeto)
    {
        if (m_objeto->Active()) {
            m_objeto->PushBookmark();
            m_guardou = true;
        }
    }
    ~TGuardaPosicao()
    {
        if (m_guardou) {
            // Errors from PopBookmark are swallowed because a destructor must not throw, above all
            // while another exception is unwinding.
            try {
                m_objeto->PopBookmark();
            } catch (...) {
            }
        }
    }
    TGuardaPosicao(const TGuardaPosicao&) = delete;
    TGuardaPosicao& operator=(const TGuardaPosicao&) = delete;

private:
    TBusiness* m_objeto;
    bool m_guardou = false;
};

QVariant Campo(TKxDataSet* origem, const char* nome)
{
    TKxField* campo = origem->FindField(QString::fromLatin1(nome));
    // A missing column and a NULL value both give an invalid QVariant. The Copia helpers then
    // leave the destination untouched.
    return campo && !campo->IsNull() ? campo->Value() : QVariant();
}

void CopiaInteiro(TBusiness* destino, int coluna, TKxDataSet* origem, const char* nome)
{
    const QVariant valor = Campo(origem, nome);
    if (valor.isValid())
        destino->SetFieldAsInteger(coluna, valor.toLongLong());
}

void CopiaTexto(TBusiness* destino, int coluna, TKxDataSet* origem, const char* nome)
{
    const QVariant valor = Campo(origem, nome);
    if (valor.isValid())
        destino->SetFieldAsString(coluna, valor.toString());
}

void CopiaDecimal(TBusiness* destino, int coluna, TKxDataSet* origem, const char* nome)
{
    TKxField* campo = origem->FindField(QString::fromLatin1(nome));
    // Copies the value through BCD, keeping the decimal value instead of passing it through a
    // floating-point conversion.
    if (campo && !campo->IsNull())
        destino->SetFieldDecimal(coluna, campo->AsBCD());
}

QString HoraTexto(const QDateTime& momento)
{
    // Gives 24-hour time with seconds, the format used for the emission and generation times
    // below.
    return momento.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace notasaidacopia

int TNotaSaidaHandle::CopiaNotaCancelada(TKxDataSet* origem)
{
    using namespace notasaidacopia;
    // A missing or null key gives a value of 0 or less, which is refused before any row is
    // created.
    const int pkOrigem = int(kxsql::Key(Campo(origem, "PK_PEDIDONOTA")));
    if (pkOrigem <= 0)
        throw EKxError(QStringLiteral("-Selecione a nota a copiar."));
    TKxConnection* conexao = GetDefaultConnection();
    // The connection's DATETIME supplies the emission and generation stamps for the copy.
    const QDateTime agora = conexao->DATETIME();

    TNotaSaida nota;
    nota.LoadNew();
    nota.Append();
    CopiaInteiro(&nota, TPedidoNota::fk_empresa, origem, "FK_EMPRESA");
    CopiaInteiro(&nota, TPedidoNota::fk_clifor, origem, "PK_CLIFOR");
    CopiaInteiro(&nota, TPedidoNota::fk_transp, origem, "FK_TRANSP");
    CopiaTexto(&nota, TNota::fk_serieNota, origem, "FK_SERIENOTA");
    CopiaTexto(&nota, TPedidoNota::DesdobramentoIPI, origem, "DESDOBRAMENTOIPI");
    CopiaInteiro(&nota, TPedidoNota::fk_condPagto, origem, "FK_CONDPAGTO");
    if (TKxField* frete = origem->FindField(QStringLiteral("VLRFRETE")); frete && !frete->IsNull())
        nota.SetFieldMoney(TPedidoNota::vlrFrete, frete->AsBCD());
    CopiaTexto(&nota, TNota::viaTransport, origem, "VIATRANSPORT");
    CopiaInteiro(&nota, TPedidoNota::fk_operNota, origem, "FK_OPERNOTA");
    CopiaInteiro(&nota, TNotaSaida::fk_tabPreco, origem, "FK_TABPRECO");
    // The copy is emitted today. The date is stored at midnight, and the time goes to the separate
    // hour field.
    nota.SetFieldAsDateTime(TNota::dataEmissao, QDateTime(agora.date(), QTime()));
    CopiaInteiro(&nota, TNotaSaida::fk_endEntrega, origem, "FK_ENDENTREGA");
    CopiaInteiro(&nota, TPedidoNota::fk_endComercial, origem, "FK_ENDCOMERCIAL");
    nota.SetFieldAsString(TNota::horaEmissao, HoraTexto(agora));
    nota.SetFieldAsDateTime(TPedidoNota::dataGeracao, agora);
    nota.SetFieldAsString(TPedidoNota::horaGeracao, HoraTexto(agora));
    CopiaTexto(&nota, TPedidoNota::tipoFrete, origem, "TIPOFRETE");
    CopiaDecimal(&nota, TPedidoNota::percDesconto, origem, "PERCDESCONTO");
    if (TKxField* encargo = origem->FindField(QStringLiteral("PERCENCARGOFINAN")); encargo && !encargo->IsNull())
        nota.SetFieldMoney(TPedidoNota::percEncargoFinan, encargo->AsBCD());

    // Typed instalments belonged to the cancelled sale: the copy is paid in cash.
    if (TCondPagto* condicao = nota.GetCondPagto();
        condicao && !condicao->IsEmpty() && condicao->GetFieldAsInteger(TCondPagto::fk_condpagtoEspec) == 5) {
        // The replacement is the condition with the lowest key whose description contains VISTA.
        // If none exists, the copied condition stays.
        const QVector<kxsql::TRow> vista =
            kxsql::Select(conexao, QStringLiteral("SELECT PK_CONDPAGTO FROM FATCONDPAGTO "
                                                  "WHERE UPPER(DESCRICAO) LIKE '%VISTA%' ORDER BY PK_CONDPAGTO"));
        if (!vista.isEmpty())
            nota.SetFieldAsInteger(TPedidoNota::fk_condPagto, kxsql::Key(vista[0][0]));
    }

    {
        // Messages are read from the source note by key and appended to the new note's message
        // set. They are stored with the note when it is applied.
        std::unique_ptr<TKxDataSet> mensagensOrigem = TNotaSaidaDAO::SqlMensagens(pkOrigem).CriaQuery();
        mensagensOrigem->Open();
        TPedidoNotaMensagem* mensagens = nota.GetMensagens();
        for (mensagensOrigem->First(); !mensagensOrigem->Eof(); mensagensOrigem->Next()) {
            mensagens->Append();
            mensagens->SetFieldAsString(TPedidoNotaMensagem::mensagem,
                                        mensagensOrigem->FieldByName(QStringLiteral("MENSAGEM"))->AsString());
            mensagens->SetFieldAsString(TPedidoNotaMensagem::obs,
                                        mensagensOrigem->FieldByName(QStringLiteral("OBS"))->AsString());
            mensagens->Post();
        }
    }

    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    TPrefComercial* preferencias = empresa && !empresa->IsEmpty() ? empresa->GetPrefComercial() : nullptr;
    // Turned on only when the session has a company with commercial preferences that set this
    // flag.
    const bool recalculaUnitario =
        preferencias && !preferencias->IsEmpty() && preferencias->GetFieldAsBoolean(TPrefComercial::RecalculaUnitCopiaNF);

    // (source item, new item) of every item, for the pre-billing links.
    QVector<QPair<qint64, qint64>> itensCopiados;
    {
        TItemNotaSaida* itens = nota.GetItems();
        std::unique_ptr<TKxDataSet> itensOrigem = TNotaSaidaDAO::SqlItensNotaCopia(pkOrigem).CriaQuery();
        itensOrigem->Open();
        for (itensOrigem->First(); !itensOrigem->Eof(); itensOrigem->Next()) {
            TKxDataSet* o = itensOrigem.get();
            itens->Append();
            CopiaTexto(itens, TItemPedidoNota::consumo, o, "CONSUMO");
            CopiaTexto(itens, TItemPedidoNota::fk_produto, o, "FK_PRODUTO");
            CopiaDecimal(itens, TItemPedidoNota::vlrUnitario, o, "VLRUNITARIO");
            if (TKxField* q = o->FindField(QStringLiteral("QUANTIDADE")); q && !q->IsNull())
                itens->SetFieldDecimal(TItemPedidoNota::quantidade, RoundQuantity(q->AsBCD()));
            CopiaDecimal(itens, TItemPedidoNota::percDesconto, o, "PERCDESCONTO");
            CopiaInteiro(itens, TItemPedidoNota::fk_operNota, o, "FK_OPERNOTA");
            CopiaTexto(itens, TItemPedidoNota::fk_macro, o, "FK_MACRO");
            CopiaInteiro(itens, TItemPedidoNota::Fk_OperFisica, o, "FK_OPERFISICA");
            CopiaTexto(itens, TItemPedidoNota::descricao, o, "DESCRICAO");
            CopiaTexto(itens, TItemPedidoNota::descricaoRed, o, "DESCRICAORED");
            CopiaTexto(itens, TItemPedidoNota::fk_unidadeFisica, o, "FK_UNIDADEFISICA");
            CopiaDecimal(itens, TItemPedidoNota::pesoLiquidoTotal, o, "PESOLIQUIDOTOTAL");
            CopiaDecimal(itens, TItemPedidoNota::pesoBrutoTotal, o, "PESOBRUTOTOTAL");
            CopiaDecimal(itens, TItemPedidoNota::aliqICMS, o, "ALIQICMS");
            CopiaTexto(itens, TItemPedidoNota::fk_clasFiscal, o, "FK_CLASFISCAL");
            CopiaTexto(itens, TItemPedidoNota::Licenca, o, "LICENCA");
            CopiaInteiro(itens, TItemNota::Fk_LocalEstqOrig, o, "FK_LOCALESTQORIG");
            CopiaInteiro(itens, TItemNota::Fk_LocalEstqDest, o, "FK_LOCALESTQDEST");
            const qint64 itemOrigem = kxsql::Key(Campo(o, "PK_ITEMPEDIDONOTA"));
            // The new item's key is read before Post. It is used both for the cost-centre rows and
            // for the pre-billing links below.
            const qint64 itemNovo = itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);

            std::unique_ptr<TKxDataSet> centros = TNotaSaidaDAO::SqlCentrosCustoItem(int(itemOrigem)).CriaQuery();
            centros->Open();
            TItemCentroCusto* centrosNovos = itens->GetCentroCustos();
            for (centros->First(); !centros->Eof(); centros->Next()) {
                centrosNovos->Append();
                centrosNovos->SetFieldAsInteger(TItemCentroCusto::fk_itemPedidoNota, itemNovo);
                CopiaInteiro(centrosNovos, TItemCentroCusto::fk_centroCusto, centros.get(), "FK_CENTROCUSTO");
                CopiaDecimal(centrosNovos, TItemCentroCusto::quantidade, centros.get(), "QUANTIDADE");
                centrosNovos->Post();
            }
            // When the preference is on, the table price replaces the unit value copied above.
            if (recalculaUnitario)
                itens->AtualizaPrecoTabela();
            itens->Post();
            itensCopiados.append({itemOrigem, itemNovo});
        }
    }

    // Posts a pending edit of the note header before the single ApplyUpdates that stores the
    // header, messages, items and cost centres.
    if (nota.IsEditing())
        nota.Post();
    nota.ApplyUpdates(0);

    // A contract's pre-billing follows its items to the copy.
    for (const auto& [itemOrigem, itemNovo] : itensCopiados)
        kxsql::Exec(conexao,
                    QStringLiteral("UPDATE PREFATITEMNOTALINK SET FK_ITEMNOTA = :NOVO WHERE FK_ITEMNOTA = :ORIGEM"),
                    {{QStringLiteral("NOVO"), itemNovo}, {QStringLiteral("ORIGEM"), itemOrigem}});
    return nota.PKValue().toInt();
}

void TNotaSaidaHandle::RateiaDesconto(TNota* nota, const QString& modo, const TKxDecimal& valor)
{
    using namespace notasaidacopia;
    // A note with no open or non-empty items is left unchanged.
    TItemNota* itens = nota->GetItems();
    if (!itens->Active() || itens->IsEmpty())
        return;
    TSemValidacao semValidacao(nota);
    TGuardaPosicao guarda(itens);
    // Mode "P" is matched after trimming and upper-casing. It gives every item the same discount
    // percentage.
    if (modo.trimmed().toUpper() == QLatin1String("P")) {
        for (itens->First(); !itens->Eof(); itens->Next()) {
            itens->SetFieldDecimal(TItemPedidoNota::percDesconto, valor);
            itens->Post();
        }
        return;
    }
    // Any other mode treats the value as an amount, spread in proportion to each item's net total
    // over products plus services.
    const TKxDecimal total = nota->GetFieldAsDecimal(TPedidoNota::totalProduto)
                             + nota->GetFieldAsDecimal(TPedidoNota::totalServico);
    if (total.Sign() <= 0)
        throw EKxError(QStringLiteral("-A nota não tem total de produtos e serviços para ratear o desconto."));
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const TKxDecimal participacao =
            RoundDecimals(itens->GetFieldAsDecimal(TItemPedidoNota::totalLiquido).Dividido(total, 10), 2);
        itens->SetDescontoUnitario(participacao * valor);
        itens->Post();
    }
}

std::unique_ptr<TKxDataSet> TNotaSaidaHandle::ResumoPreFaturamento(TNota* nota)
{
    // Only outgoing notes are looked up. Any other kind of note gets a null result.
    auto* saida = qobject_cast<TNotaSaida*>(nota);
    if (!saida)
        return nullptr;
    const QVariant preFaturamento = TNotaSaidaDAO::SqlPreFaturamentoItem(saida).PrimeiroValor();
    // A null result means no item of the note came from pre-billing, or the pre-billing row was
    // not found.
    if (!preFaturamento.isValid() || preFaturamento.isNull())
        return nullptr;
    std::unique_ptr<TKxDataSet> dados = TNotaSaidaDAO::SqlPreFaturamento(preFaturamento.toInt()).CriaQuery();
    dados->Open();
    if (dados->IsEmpty())
        return nullptr;
    const int contrato = dados->FieldByName(QStringLiteral("FK_CONTRATOSERVICO"))->AsInteger();
    const QDate data = dados->FieldByName(QStringLiteral("DATAFATURAMENTO"))->AsDateTime().date();
    // Gives the open query of the contract's pre-billing rows for that billing date. The caller
    // owns the returned dataset.
    std::unique_ptr<TKxDataSet> linhas = TNotaSaidaDAO::SqlPreFatContrato(contrato, data).CriaQuery();
    linhas->Open();
    return linhas;
}
