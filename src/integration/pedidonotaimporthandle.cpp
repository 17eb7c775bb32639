/*
 * Imports suppliers' note files into entry notes in two stages.
 * TPedidoNotaImportHandle::ImportaArquivo reads one file record by record through a stored EDI
 * layout. It fills each note and item with the company's import defaults and the product's mapping
 * row, and appends them to a TPedidoNotaBufferHandle, whose counters tie each record to the latest
 * file or note header before it. TPedidoNotaBufferHandle::GeraNotas then writes each buffered note
 * through GeraNota, one transaction per note, turning every validation message and error into
 * critique rows, and renames each source file by its outcome. The product and unit lookup caches
 * are shared by all notes of a run and emptied at its start, while Limpa empties the buffer
 * between runs.
 */
#include "pedidonotaimporthandle.h"

#include "integfinanceirohandle.h"
#include "padroesimportpedidonota.h"

#include "edilayoutloadhandle.h"
#include "empresa.h"
#include "formulafiscal.h"
#include "itemcentrocusto.h"
#include "itemnotaentrada.h"
#include "kxcolformat.h"
#include "kxcolformatlist.h"
#include "kxconnection.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxformattext.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "businessvalidationmessage.h"
#include "businessvalidationmessagelist.h"
#include "notaentrada.h"
#include "pedidonotacondpagto.h"
#include "pedidonotaimposto.h"
#include "produto.h"
#include "runtimesession.h"
#include "session.h"
#include "sittributaria.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>

namespace pedidonotaimport {

// A supplier's file holds a few thousand notes at most; anything far larger
// is not one of them.
constexpr qint64 kTamanhoMaximo = 64 * 1024 * 1024;
// Cap on the records read from one file. Every record counts, including those whose name comes
// back empty, and going past it aborts the read of the whole file.
constexpr int kMaximoLinhas = 500000;

// The company key of the running session. ImportaArquivo stamps it on every note and uses it to
// pick the product mapping rows.
int EmpresaSessao()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

QString Texto(TKxColFormatList& registro, const char* tag)
{
    return registro.ColByName(QLatin1String(tag))->AsString();
}

// Integers and amounts read as 0 when they are not numbers.
int Inteiro(TKxColFormatList& registro, const char* tag)
{
    bool ok = false;
    // Trims before converting, so " 42 " gives 42, while "4x" or an empty field fails the ok flag.
    const int valor = Texto(registro, tag).trimmed().toInt(&ok);
    return ok ? valor : 0;
}

TKxDecimal Valor(TKxColFormatList& registro, const char* tag)
{
    const QString texto = Texto(registro, tag).trimmed();
    TKxDecimal valor;
    // Either a comma or a dot is accepted as the decimal mark, but only one mark in all: "12,5"
    // becomes 12.5 after the replace, while "1.234,56" has two marks and, like any unparsable
    // text, gives a default TKxDecimal.
    if (TKxDecimal::TryParse(QString(texto).replace(u',', u'.'), &valor) && texto.count(u',') + texto.count(u'.') <= 1)
        return valor;
    return TKxDecimal();
}

QDate Data(TKxColFormatList& registro, const char* tag)
{
    // Date parsing is left to TIntegFinanceiroHandle::Data. GeraNota checks isValid before writing
    // each date, so an invalid result is simply not set on the note.
    return TIntegFinanceiroHandle::Data(Texto(registro, tag));
}

QString TextoPadrao(TPadroesImportPedidoNota* padroes, const char* nome)
{
    // Defaults come back trimmed, so a blank setting reads as empty text, which the callers treat
    // as no default.
    return padroes->GetValue(QLatin1String(nome)).toString().trimmed();
}

int InteiroPadrao(TPadroesImportPedidoNota* padroes, const char* nome)
{
    bool ok = false;
    // A missing or non-numeric default reads as 0, which callers take as no default: GeraNota sets
    // transport and payment condition only when above 0, and ImportaArquivo falls back to the
    // product's mapping when the cost-centre default is 0.
    const int valor = TextoPadrao(padroes, nome).toInt(&ok);
    return ok ? valor : 0;
}

// The defaults a file's notes and items take, read once per file.
struct TPadroes {
    int FkOperNota = 0;
    int FkTransp = 0;
    int FkCondPagto = 0;
    QString DesdobramentoIPI;
    // FkMacro is always the item's macro, while FkOperFisica and FkCentroCusto override the
    // product's mapping only when set.
    QString FkMacro;
    QString FkOperFisica;
    int FkCentroCusto = 0;
};

TPadroes LePadroes(int empresa)
{
    TPadroesImportPedidoNota* padroes = GetPadroesImportPedidoNota(empresa);
    // Load runs on every call, so each imported file sees the settings as they are stored at that
    // moment.
    padroes->Load();
    TPadroes p;
    p.FkOperNota = InteiroPadrao(padroes, "fk_operNota");
    p.FkTransp = InteiroPadrao(padroes, "fk_transp");
    p.FkCondPagto = InteiroPadrao(padroes, "fk_condPagto");
    // Only the first character of the IPI split setting is kept.
    p.DesdobramentoIPI = TextoPadrao(padroes, "desdobramentoIPI").left(1);
    p.FkMacro = TextoPadrao(padroes, "fk_macro");
    p.FkOperFisica = TextoPadrao(padroes, "fk_operFisica");
    p.FkCentroCusto = InteiroPadrao(padroes, "fk_centroCusto");
    return p;
}

QString Mensagem(const std::exception_ptr& erro)
{
    // Rethrowing the captured exception is how its type is recovered. EKxError gives its own
    // message, other standard exceptions give their what() text in the local encoding, and
    // anything else falls through to the generic text below.
    try {
        std::rethrow_exception(erro);
    } catch (const EKxError& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    return QStringLiteral("erro desconhecido");
}

} // namespace pedidonotaimport

namespace pni = pedidonotaimport;

// --- the buffer

void TPedidoNotaBufferHandle::Limpa()
{
    // Resetting both counters makes the next file and note ids start at 1 again. The product and
    // unit caches are not touched here, since GeraNotas empties them at the start of each run.
    m_arquivo = 0;
    m_nota = 0;
    m_arquivos.clear();
    m_notas.clear();
    m_itens.clear();
    m_totalItens.clear();
    m_parcelas.clear();
    m_totalParcelas.clear();
    m_trailers.clear();
    m_critica.clear();
}

void TPedidoNotaBufferHandle::AddHeaderArquivo(int cliFor, const QString& nomeCliFor, const QString& arquivo,
                                               const QDate& data)
{
    THeaderArquivo h;
    // Pre-increment makes the first file 1, so m_arquivo is 0 only until a file header arrives,
    // which is what the note and trailer checks test. The supplier name is cut to 40 characters.
    h.IdFileHeader = ++m_arquivo;
    h.ArquivoFisico = arquivo;
    h.FkCliFor = cliFor;
    h.NomeCliFor = nomeCliFor.left(40);
    h.DataArquivo = data;
    m_arquivos << h;
}

void TPedidoNotaBufferHandle::AddHeaderNota(THeaderNota nota)
{
    // Records are tied to their parents only by arrival order, so a note before any file header
    // cannot be placed, and the throw aborts the file's read.
    if (m_arquivo == 0)
        throw EKxError(QStringLiteral("-Registro de nota antes do cabeçalho do arquivo."));
    nota.IdNotaHeader = ++m_nota;
    nota.IdFileHeader = m_arquivo;
    m_notas << nota;
}

void TPedidoNotaBufferHandle::AddItem(TItem item)
{
    if (m_nota == 0)
        throw EKxError(QStringLiteral("-Registro de item antes do cabeçalho da nota."));
    // The item joins whatever note header came last, and it gets no id of its own because items
    // are only looked up by note.
    item.IdNotaHeader = m_nota;
    m_itens << item;
}

void TPedidoNotaBufferHandle::AddTotalItens(TTotalItens total)
{
    if (m_nota == 0)
        throw EKxError(QStringLiteral("-Registro de totais antes do cabeçalho da nota."));
    total.IdNotaHeader = m_nota;
    m_totalItens << total;
}

void TPedidoNotaBufferHandle::AddParcela(int numero, const QString& gerarFinanceiro, const TKxDecimal& valor,
                                         const QDate& vencimento)
{
    if (m_nota == 0)
        throw EKxError(QStringLiteral("-Registro de parcela antes do cabeçalho da nota."));
    TParcela p;
    // Instalments keep the file's order, and GeraNota reads the finance flag only from the first
    // instalment of each note.
    p.IdNotaHeader = m_nota;
    p.NumeroParcela = numero;
    p.GerarFinanceiro = gerarFinanceiro;
    p.ValorParcela = valor;
    p.DataVencimento = vencimento;
    m_parcelas << p;
}

void TPedidoNotaBufferHandle::AddTotalParcelas(int quantidade, const TKxDecimal& soma)
{
    if (m_nota == 0)
        throw EKxError(QStringLiteral("-Registro de totais antes do cabeçalho da nota."));
    TTotalParcelas t;
    t.IdNotaHeader = m_nota;
    t.QuantidadeRegistrosParcelas = quantidade;
    t.SomaValorParcelas = soma;
    // Informada marks that a 5B record really arrived for the note. A default TTotalParcelas has
    // it false, which GeraNota checks before generating instalments.
    t.Informada = true;
    m_totalParcelas << t;
}

void TPedidoNotaBufferHandle::AddTrailer(int notas, int itens, int parcelas, int total)
{
    if (m_arquivo == 0)
        throw EKxError(QStringLiteral("-Registro final antes do cabeçalho do arquivo."));
    // The trailer's counts are stored as read, tied to the current file.
    m_trailers << TTrailer{m_arquivo, notas, itens, parcelas, total};
}

void TPedidoNotaBufferHandle::AddCritica(const QString& nota, const QString& campo, const QString& mensagem)
{
    // The note and field are cut to 10 and 20 characters, and the message is kept whole.
    m_critica << TCritica{nota.left(10), campo.left(20), mensagem};
}

void TPedidoNotaBufferHandle::RenomeiaArquivo(const QString& caminho, bool falhou)
{
    const QFileInfo info(caminho);
    // The name is cut at its first dot and stays in the same folder, so "NF123.001" becomes
    // "NF123.Ok", and "a.b.001" becomes "a.Err" on failure.
    const QString nome = info.fileName().section(u'.', 0, 0) +
                         (falhou ? QStringLiteral(".Err") : QStringLiteral(".Ok"));
    const QString destino = info.dir().filePath(nome);
    // A refused rename, such as when the destination already exists, does not throw. It only
    // becomes a critique row with an empty note.
    if (!QFile::rename(caminho, destino))
        AddCritica(QString(), QStringLiteral("arquivo"),
                   QStringLiteral("Não foi possível renomear o arquivo %1 para %2.").arg(info.fileName(), nome));
}

namespace pedidonotaimport {

// The business object's messages into the critique; the number of them, or
// 1 when only a key check failed.
int ValidaObjeto(TPedidoNotaBufferHandle& buffer, TBusiness* objeto, const QString& nota, bool chaveFalhou = false)
{
    // Old messages are cleared first so that only this check's messages are copied. IsValid's
    // return value is ignored, and the message list alone decides.
    objeto->ValidationMessages()->Clear();
    objeto->IsValid();
    TBusinessValidationMessageList* mensagens = objeto->ValidationMessages();
    const int quantas = mensagens->Count();
    for (int i = 0; i < quantas; ++i) {
        TBusinessValidationMessage* m = mensagens->Item(i);
        buffer.AddCritica(nota, m->FieldName(), m->Text);
    }
    // Example: two messages give 2, no messages with chaveFalhou set give 1, and no messages
    // otherwise give 0, which callers read as valid.
    return quantas > 0 ? quantas : (chaveFalhou ? 1 : 0);
}

// The ICMS class decides which tax field takes the base. Tributado computes the ICMS value, while
// Outros and Isento put the base in their own field and zero the value.
enum TClasseIcms { Tributado, Outros, Isento };

} // namespace pedidonotaimport

bool TPedidoNotaBufferHandle::GeraNota(TNotaEntrada& nota, const THeaderArquivo& arquivo, const THeaderNota& h)
{
    // The note number as text keys every critique row of this note.
    const QString numero = QString::number(h.NotaFiscal);
    // Items and instalments of this note are gathered by pointer, in file order.
    QVector<const TItem*> itens;
    for (const TItem& i : m_itens)
        if (i.IdNotaHeader == h.IdNotaHeader)
            itens << &i;
    QVector<const TParcela*> parcelas;
    for (const TParcela& p : m_parcelas)
        if (p.IdNotaHeader == h.IdNotaHeader)
            parcelas << &p;
    // Of the totals of a note only the first of each kind counts.
    TTotalItens totalItens;
    for (const TTotalItens& t : m_totalItens)
        if (t.IdNotaHeader == h.IdNotaHeader) {
            totalItens = t;
            break;
        }
    TTotalParcelas totalParcelas;
    for (const TTotalParcelas& t : m_totalParcelas)
        if (t.IdNotaHeader == h.IdNotaHeader) {
            totalParcelas = t;
            break;
        }

    // falha collects the failures that do not throw, so every problem of the note is reported
    // before the note is dropped at the end.
    bool falha = false;
    try {
        // The transaction spans the whole note, so the note, its items, taxes, cost centres and
        // instalments are committed together or not at all.
        TKxTransacao transacao;
        nota.LoadByPk(-1);
        nota.Append();
        nota.SetNumero(numero);
        nota.SetFieldAsInteger(TPedidoNota::fk_empresa, h.FkEmpresa);
        nota.SetFieldAsString(TNota::fk_serieNota, h.FkSerie.trimmed());
        nota.SetFieldAsInteger(TPedidoNota::fk_clifor, arquivo.FkCliFor);
        nota.SetFieldAsInteger(TPedidoNota::fk_operNota, h.FkOperNota);
        if (h.DataEmissao.isValid())
            nota.SetFieldAsDateTime(TNota::dataEmissao, QDateTime(h.DataEmissao, QTime()));
        if (h.DataEntrada.isValid())
            nota.SetFieldAsDateTime(TNotaEntrada::DataEntrada, QDateTime(h.DataEntrada, QTime()));
        if (h.FkTransp > 0)
            nota.SetFieldAsInteger(TNota::fk_transp, h.FkTransp);
        nota.SetFieldAsString(TPedidoNota::DesdobramentoIPI, h.DesdobramentoIPI);
        if (h.FkCondPagto > 0)
            nota.SetFieldAsInteger(TPedidoNota::fk_condPagto, h.FkCondPagto);

        TItemNotaEntrada* itensNota = nota.GetItems();
        // CalculoOnLine is switched off before the first item is appended and stays off for the
        // rest of the note.
        itensNota->CalculoOnLine = false;
        // The class starts as Isento, so a note with no built item writes its ICMS base to the
        // exempt field below. Each item that reaches classification overwrites it, and the last
        // one decides the note's totals.
        pni::TClasseIcms classe = pni::Isento;
        for (const TItem* item : itens) {
            KxWaitStep();
            // Product keys are the file's numeric code as text, so code 00123 in the file looks up
            // "123".
            const QString produto = QString::number(item->CodigoItem);
            // Units are trimmed and upper-cased, so "kg " looks up "KG".
            const QString unidade = item->UnidadeMedida.trimmed().toUpper();
            bool chaveFalhou = false;
            // Looked up once per run: a run repeats the same few products.
            const auto existe = [](QHash<QString, bool>& vistos, const char* tabela, const char* coluna,
                                   const QString& valor) {
                auto it = vistos.constFind(valor);
                // A value not found is cached as false too, so a product added to the database
                // during a run still reads as unknown until the next GeraNotas.
                if (it == vistos.constEnd())
                    it = vistos.insert(valor, RecordExistsByValues(GetDefaultConnection(), QLatin1String(tabela),
                                                                   {QLatin1String(coluna)}, {valor}));
                return it.value();
            };
            if (!existe(m_produtosVistos, "FATPRODUTO", "PK_PRODUTO", produto)) {
                AddCritica(numero, QStringLiteral("fk_produto"), QStringLiteral("Produto não encontrado !"));
                chaveFalhou = true;
            }
            // The unit is checked even when the product failed, so both problems are reported for
            // the same item.
            if (!existe(m_unidadesVistas, "FATUNIDADEFISICA", "PK_UNIDADEFISICA", unidade)) {
                AddCritica(numero, QStringLiteral("fk_unidadeFisica"), QStringLiteral("Unidade física não encontrada !"));
                chaveFalhou = true;
            }
            if (chaveFalhou) {
                // An item of unknown keys is not even built: its note fails.
                falha = true;
                continue;
            }
            itensNota->Append();
            itensNota->SetFieldAsString(TItemPedidoNota::fk_produto, produto);
            itensNota->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, unidade);
            itensNota->SetFieldAsBoolean(TItemPedidoNota::consumo, false);
            // Quantity goes through RoundQuantity here and again for the cost-centre row, so both
            // carry the same rounded value.
            itensNota->SetFieldDecimal(TItemPedidoNota::quantidade, RoundQuantity(item->Quantidade));
            itensNota->SetFieldDecimal(TItemPedidoNota::vlrUnitario, item->ValorUnitario);
            itensNota->SetFieldDecimal(TItemPedidoNota::percDesconto, item->PercentualDesconto);
            itensNota->SetFieldAsString(TItemPedidoNota::descricao, item->DescricaoItem);
            // The short description gets the same text as the full one.
            itensNota->SetFieldAsString(TItemPedidoNota::descricaoRed, item->DescricaoItem);
            itensNota->SetFieldAsInteger(TItemPedidoNota::fk_operNota, h.FkOperNota);
            itensNota->SetFieldAsString(TItemPedidoNota::fk_macro, item->FkMacro);
            if (!item->FkOperFisica.isEmpty())
                itensNota->SetFieldAsString(TItemPedidoNota::Fk_OperFisica, item->FkOperFisica);
            if (!item->FkCfop.isEmpty())
                itensNota->SetFieldAsString(TItemPedidoNota::fk_cfop, item->FkCfop);
            // A formula or situation that is missing or empty leaves situacao null, which classes
            // the item as Isento and leaves only the product's origin in sitTributaria.
            TSitTributaria* situacao = nullptr;
            if (TFormulaFiscal* formula = itensNota->GetFormulaFiscal())
                situacao = formula->IsEmpty() ? nullptr : formula->GetSitTributaria();
            if (situacao && situacao->IsEmpty())
                situacao = nullptr;
            TProduto* cadastro = itensNota->GetProduto();
            const QString origem = cadastro ? cadastro->GetOrigemMercadoria().trimmed() : QString();
            // sitTributaria joins the product's origin and the situation's key: origin "0" with
            // situation "00" gives "000".
            itensNota->SetFieldAsString(TItemPedidoNota::sitTributaria,
                                        origem + (situacao ? situacao->GetFieldAsString(TSitTributaria::pk_sitTributaria).trimmed()
                                                           : QString()));
            itensNota->SetFieldDecimal(TItemPedidoNota::aliqICMS, item->PercentualICMS);
            itensNota->SetFieldAsString(TItemPedidoNota::statusCalc, QStringLiteral("D"));
            // calcIcms is tested before outrosIcms, so a situation with both flags set is
            // Tributado.
            classe = situacao && situacao->GetFieldAsBoolean(TSitTributaria::calcIcms)     ? pni::Tributado
                     : situacao && situacao->GetFieldAsBoolean(TSitTributaria::outrosIcms) ? pni::Outros
                                                                                           : pni::Isento;
            // A failing item is cancelled before posting, and the loop moves on to report the
            // other items, but falha still drops the whole note at the end.
            if (pni::ValidaObjeto(*this, itensNota, numero) != 0) {
                itensNota->Cancel();
                falha = true;
                continue;
            }
            // The tax key is read before Post and used to find the item's tax row. The item key is
            // read after Post and links the cost-centre row.
            const qint64 chaveImposto = itensNota->GetFieldAsLargeInt(TItemPedidoNota::fk_pedidoNotaImposto);
            itensNota->Post();
            const qint64 chaveItem = itensNota->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);

            // The item's taxes as the file gives them, by the class of its formula.
            TPedidoNotaImposto* imposto = itensNota->GetImposto();
            // Not finding the item's tax row throws, and the catch below turns that into a
            // note-level critique.
            if (!imposto || !imposto->Active() || !imposto->LocatePK(chaveImposto))
                throw EKxError(QStringLiteral("-Os impostos do item não foram criados."));
            imposto->Edit();
            imposto->SetFieldDecimal(TPedidoNotaImposto::vlrIPI, item->ValorTotalIPI);
            if (classe == pni::Tributado) {
                imposto->SetFieldDecimal(TPedidoNotaImposto::baseICMS, item->BaseCalculoICMS);
                // Worked example: 18 percent on a base of 250.00 gives 18 × 250.00 / 100 = 45,
                // rounded by the 0.0000 mask.
                imposto->SetFieldDecimal(TPedidoNotaImposto::vlrICMS,
                                         RoundByMask(QStringLiteral("0.0000"),
                                                     item->PercentualICMS * item->BaseCalculoICMS /
                                                         TKxDecimal::FromInt(100)));
            } else if (classe == pni::Outros) {
                imposto->SetFieldDecimal(TPedidoNotaImposto::outrosICMS, item->BaseCalculoICMS);
                imposto->SetFieldDecimal(TPedidoNotaImposto::vlrICMS, TKxDecimal());
            } else {
                imposto->SetFieldDecimal(TPedidoNotaImposto::isentoICMS, item->BaseCalculoICMS);
                imposto->SetFieldDecimal(TPedidoNotaImposto::vlrICMS, TKxDecimal());
            }
            // A rejected tax row is cancelled, but the loop still goes on to the cost centre, so
            // its messages also reach the critique.
            if (pni::ValidaObjeto(*this, imposto, numero) != 0) {
                imposto->Cancel();
                falha = true;
            } else {
                imposto->Post();
            }

            // A cost-centre row is added only for a positive key, whether the key came from the
            // defaults or from the product's mapping.
            if (item->FkCentroCusto > 0) {
                TItemCentroCusto* centros = itensNota->GetCentroCustos();
                centros->Append();
                centros->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto, item->FkCentroCusto);
                centros->SetFieldAsInteger(TItemCentroCusto::fk_itemPedidoNota, chaveItem);
                centros->SetFieldDecimal(TItemCentroCusto::quantidade, RoundQuantity(item->Quantidade));
                if (pni::ValidaObjeto(*this, centros, numero) != 0) {
                    centros->Cancel();
                    falha = true;
                } else {
                    centros->Post();
                }
            }
        }

        // Instalments only when the first one asks for finance.
        if (!parcelas.isEmpty() && parcelas.first()->GerarFinanceiro.trimmed() == QLatin1String("1")) {
            // Without a 5B record, or with a zero sum, no percentage can be worked out, so the
            // division below is never reached with a zero divisor.
            if (!totalParcelas.Informada || totalParcelas.SomaValorParcelas.IsZero()) {
                AddCritica(numero, QStringLiteral("somaValorParcelas"), QStringLiteral("Soma das parcelas não informada"));
                falha = true;
            } else {
                TPedidoNotaCondPagto* condicao = nota.GetCondPagtoCustom();
                for (const TParcela* p : parcelas) {
                    condicao->Append();
                    if (p->DataVencimento.isValid())
                        condicao->SetFieldAsDateTime(TPedidoNotaCondPagto::datapagto, QDateTime(p->DataVencimento, QTime()));
                    // Each instalment becomes a percentage of the informed sum: instalments of 300
                    // and 700 with a sum of 1000 give 30 and 70.
                    condicao->SetFieldDecimal(TPedidoNotaCondPagto::percentual,
                                              (p->ValorParcela * TKxDecimal::FromInt(100))
                                                  .Dividido(totalParcelas.SomaValorParcelas, 10));
                    if (pni::ValidaObjeto(*this, condicao, numero) != 0) {
                        condicao->Cancel();
                        falha = true;
                    } else {
                        condicao->Post();
                    }
                }
            }
        }

        // The note's totals: ICMS by the class of the last item, the total from the instalments.
        TPedidoNotaImposto* impostoNota = nota.GetImposto();
        // Note-level ICMS follows the class of the last classified item, even when earlier items
        // had another class. Substitution and IPI are written from the 5A totals whatever the
        // class.
        const qint64 chaveImpostoNota = nota.GetFieldAsLargeInt(TPedidoNota::fk_PedidoNotaImposto);
        // When the note's tax row cannot be located, this block is skipped without a critique.
        if (impostoNota && impostoNota->Active() && impostoNota->LocatePK(chaveImpostoNota)) {
            impostoNota->Edit();
            if (classe == pni::Tributado) {
                impostoNota->SetFieldDecimal(TPedidoNotaImposto::baseICMS, totalItens.SomaTotalBaseIcms);
                impostoNota->SetFieldDecimal(TPedidoNotaImposto::vlrICMS, totalItens.SomaTotalICMSNaoSubst);
            } else if (classe == pni::Outros) {
                impostoNota->SetFieldDecimal(TPedidoNotaImposto::outrosICMS, totalItens.SomaTotalBaseIcms);
                impostoNota->SetFieldDecimal(TPedidoNotaImposto::vlrICMS, TKxDecimal());
            } else {
                impostoNota->SetFieldDecimal(TPedidoNotaImposto::isentoICMS, totalItens.SomaTotalBaseIcms);
                impostoNota->SetFieldDecimal(TPedidoNotaImposto::vlrICMS, TKxDecimal());
            }
            impostoNota->SetFieldDecimal(TPedidoNotaImposto::vlrSubst, totalItens.SomaTotalICMSSubst);
            impostoNota->SetFieldDecimal(TPedidoNotaImposto::vlrIPI, totalItens.SomaTotalIPI);
            impostoNota->Post();
        }
        if (!nota.IsEditing())
            nota.Edit();
        // Both totals take the instalment sum, which for a note with no 5B record is the default
        // TKxDecimal of an empty TTotalParcelas.
        nota.SetFieldDecimal(TPedidoNota::totalGeral, totalParcelas.SomaValorParcelas);
        nota.SetFieldDecimal(TPedidoNota::totalGeralFinanceiro, totalParcelas.SomaValorParcelas);

        // The note's own check runs only when nothing failed before, since || stops at the first
        // true. A failed note adds no extra row here because its reasons are already listed.
        if (falha || pni::ValidaObjeto(*this, &nota, numero) != 0)
            return false;  // the transaction rolls back: nothing of the note stays
        nota.Post();
        nota.ApplyUpdates(0);
        // The note's save recomputes its totals from its items; the file's
        // total is the instalments' sum, written over it in the same transaction.
        kxsql::Exec(GetDefaultConnection(),
                    QStringLiteral("UPDATE PEDIDONOTA SET TOTALGERAL = :T, TOTALGERALFINANCEIRO = :T "
                                   "WHERE PK_PEDIDONOTA = :K"),
                    {{QStringLiteral("T"), QVariant::fromValue(totalParcelas.SomaValorParcelas)},
                     {QStringLiteral("K"), nota.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota)}});
        transacao.Commit();
    } catch (...) {
        // Any exception, whether from a lookup, a validation path or the database, becomes one
        // critique row under the note's number, and leaving without Commit discards the
        // transaction.
        AddCritica(numero, QStringLiteral("nota"), pni::Mensagem(std::current_exception()));
        return false;
    }
    // Success adds its own row with the field " OK ", so the critique lists every note either with
    // its errors or with this line.
    AddCritica(numero, QStringLiteral(" OK "), QStringLiteral("Nota importada com sucesso !"));
    return true;
}

void TPedidoNotaBufferHandle::GeraNotas()
{
    // An empty buffer still yields one critique row, so an empty run is visible on the screen.
    if (m_arquivos.isEmpty())
        AddCritica(QStringLiteral("00"), QStringLiteral(" XX "),
                   QStringLiteral("Nenhum arquivo para importação no diretório !"));
    m_produtosVistos.clear();
    m_unidadesVistas.clear();
    // The wait counter is sized by files, not notes.
    TKxWaitGuard espera(QStringLiteral("Processando arquivo. Aguarde..."), int(m_arquivos.size()));
    // One note object for the run, opened empty for each note.
    TNotaEntrada objeto;
    for (const THeaderArquivo& arquivo : std::as_const(m_arquivos)) {
        bool falhou = false;
        // Every note of the file is tried even after one fails, because the && only skips GeraNota
        // for notes of other files.
        for (const THeaderNota& nota : std::as_const(m_notas))
            if (nota.IdFileHeader == arquivo.IdFileHeader && !GeraNota(objeto, arquivo, nota))
                falhou = true;
        // Any failed note marks the file, so that it is taken again.
        RenomeiaArquivo(arquivo.ArquivoFisico, falhou);
    }
}

// --- reading

QStringList TPedidoNotaImportHandle::ArquivosDaPasta(const QString& pasta)
{
    const QDir dir(pasta);
    QStringList caminhos;
    // Only files matching *.001 are returned, sorted by name, as paths in the folder.
    for (const QString& nome : dir.entryList({QStringLiteral("*.001")}, QDir::Files, QDir::Name))
        caminhos << dir.filePath(nome);
    return caminhos;
}

void TPedidoNotaImportHandle::ImportaArquivo(TPedidoNotaBufferHandle& buffer, const QString& caminho, qint64 layout)
{
    const QFileInfo info(caminho);
    // The size is checked before the layout is loaded or the file opened, so an oversized file
    // costs no database read.
    if (info.size() > pni::kTamanhoMaximo)
        throw EKxError(QStringLiteral("-O arquivo %1 é grande demais para um arquivo de notas.").arg(info.fileName()));
    TKxFormatText formato;
    // The layout is loaded from ALLEDILAYOUT by its key and pointed at this file's folder and name
    // before opening.
    TEdiLayoutLoadHandle::Carrega(formato, QStringLiteral("SELECT * FROM ALLEDILAYOUT WHERE PK_EDILAYOUT = :PK"),
                                  {{QStringLiteral("PK"), layout}});
    const int empresa = pni::EmpresaSessao();
    const pni::TPadroes padroes = pni::LePadroes(empresa);
    formato.Diretorio = info.absolutePath() + u'/';
    formato.NomeArquivo = info.fileName();
    formato.AbreArquivo();
    // The wait counter is sized by the layout's record count.
    TKxWaitGuard espera(QStringLiteral("Aguarde, verificando lançamentos "), formato.RegistroCount());
    // The mapping of each product, read once per file.
    QHash<QString, kxsql::TRow> mapas;
    try {
        int lidas = 0;
        while (!formato.Eof()) {
            // The count rises before the record is read, so record number kMaximoLinhas + 1
            // throws.
            if (++lidas > pni::kMaximoLinhas)
                throw EKxError(QStringLiteral("-O arquivo %1 tem mais de %2 linhas.").arg(info.fileName()).arg(pni::kMaximoLinhas));
            // The record name comes from the layout's type and segment columns. A record whose
            // name is empty, or that matches none of the branches below, adds nothing to the
            // buffer.
            const QString nome = formato.LeRegistro(QStringLiteral("#TIPO_REGISTRO"), QStringLiteral("#SEGMENTO"));
            if (nome.isEmpty())
                continue;
            TKxColFormatList& r = *formato.Registro(nome);
            if (nome == QLatin1String("0")) {
                // Values that fail to parse do not stop the read, because Inteiro and Valor give
                // 0. A bad client code therefore becomes client 0.
                buffer.AddHeaderArquivo(pni::Inteiro(r, "#CODIGO_CLIFOR"), pni::Texto(r, "#NOME_CLIFOR").trimmed(),
                                        info.absoluteFilePath(), pni::Data(r, "#DATA_ARQUIVO"));
            } else if (nome == QLatin1String("1")) {
                TPedidoNotaBufferHandle::THeaderNota n;
                // Each note starts from the session's company and the defaults read for this file,
                // and only the fields below come from the record. The series is cut to 5
                // characters.
                n.FkEmpresa = empresa;
                n.FkOperNota = padroes.FkOperNota;
                n.FkTransp = padroes.FkTransp;
                n.FkCondPagto = padroes.FkCondPagto;
                n.DesdobramentoIPI = padroes.DesdobramentoIPI;
                n.NotaFiscal = pni::Inteiro(r, "#NOTA_FISCAL");
                n.CodigoEmissor = pni::Inteiro(r, "#CODIGO_EMISSOR");
                n.FkSerie = pni::Texto(r, "#CODIGO_SERIE").trimmed().left(5);
                n.EmissaoPropria = pni::Texto(r, "#EMISSAO_PROPRIA").trimmed().left(1);
                n.DescontoNota = pni::Valor(r, "#DESCONTO_NOTA");
                n.EncargoFinanceiro = pni::Valor(r, "#ENCARGO_FINANCEIRO");
                n.DataEmissao = pni::Data(r, "#DATA_EMISSAO");
                n.DataEntrada = pni::Data(r, "#DATA_ENTRADA");
                buffer.AddHeaderNota(n);
            } else if (nome == QLatin1String("3A")) {
                TPedidoNotaBufferHandle::TItem i;
                const QString codigo = pni::Texto(r, "#CODIGO_ITEM").trimmed();
                bool ok = false;
                // Unlike other numbers, a non-numeric item code aborts the whole file, since the
                // product key is built from it.
                i.CodigoItem = codigo.toLongLong(&ok);
                if (!ok)
                    throw EKxError(QStringLiteral("-O código de item \"%1\" do arquivo %2 não é um número.")
                                       .arg(codigo, info.fileName()));
                i.DescricaoItem = pni::Texto(r, "#DESCRICAO_ITEM").trimmed().left(40);
                i.UnidadeMedida = pni::Texto(r, "#UNIDADE_MEDIDA").trimmed().left(3);
                i.SubstituicaoTrib = pni::Texto(r, "#SUBSTITUICAO_TRIB").trimmed().left(1);
                i.Quantidade = pni::Valor(r, "#QUANTIDADE");
                i.ValorUnitario = pni::Valor(r, "#VALOR_UNITARIO");
                i.PercentualDesconto = pni::Valor(r, "#PERCENTUAL_DESCONTO");
                i.BaseCalculoICMS = pni::Valor(r, "#BASE_CALCULO_ICMS");
                i.PercentualICMS = pni::Valor(r, "#PERCENTUAL_ICMS");
                i.PercentualRedICMS = pni::Valor(r, "#PERCENTUAL_RED_ICMS");
                i.ValorTotalIPI = pni::Valor(r, "#VALOR_TOTAL_IPI");
                // The mapping of this company's product; another company's row is not ours.
                const QString produto = QString::number(i.CodigoItem);
                // Only the lowest-key mapping row for this product and company is read, and the
                // result, found or not, is cached for the rest of the file.
                auto lido = mapas.constFind(produto);
                if (lido == mapas.constEnd())
                    lido = mapas.insert(
                        produto,
                        kxsql::Select(GetDefaultConnection(),
                                      QStringLiteral("SELECT FIRST 1 FK_CFOP, FK_OPERFISICA, FK_CENTROCUSTO FROM "
                                                     "FATPRODUTOIMPORT WHERE FK_PRODUTO = :P AND FK_EMPRESA = :E "
                                                     "ORDER BY PK_PRODUTOIMPORT"),
                                      {{QStringLiteral("P"), produto}, {QStringLiteral("E"), empresa}})
                            .value(0));
                const kxsql::TRow linha = lido.value();
                // The CFOP always comes from the mapping, and the macro always from the defaults.
                // The physical operation and cost centre come from the defaults when set and from
                // the mapping otherwise.
                i.FkMacro = padroes.FkMacro;
                i.FkCfop = kxsql::Text(linha.value(0)).trimmed();
                i.FkOperFisica = !padroes.FkOperFisica.isEmpty() ? padroes.FkOperFisica
                                                                 : kxsql::Text(linha.value(1)).trimmed();
                i.FkCentroCusto = padroes.FkCentroCusto != 0 ? padroes.FkCentroCusto : int(kxsql::Key(linha.value(2)));
                buffer.AddItem(i);
            } else if (nome == QLatin1String("3B")) {
                // Instalment fields are kept as read, and the finance flag stays text to be
                // compared with "1" later.
                buffer.AddParcela(pni::Inteiro(r, "#NUMERO_PARCELA"), pni::Texto(r, "#GERAR_FINANCEIRO").trimmed(),
                                  pni::Valor(r, "#VALOR_PARCELA"), pni::Data(r, "#DATA_VENCIMENTO"));
            } else if (nome == QLatin1String("5A")) {
                TPedidoNotaBufferHandle::TTotalItens t;
                t.SomatorioQuantidade = pni::Valor(r, "#SOMATORIO_QUANTIDADE");
                t.SomatorioVlrUnitario = pni::Valor(r, "#SOMATORIO_VALOR_UNITARIO");
                t.SomaTotalIPI = pni::Valor(r, "#SOMATORIO_TOTAL_IPI");
                t.SomaTotalICMSSubst = pni::Valor(r, "#SOMA_TOTAL_ICMS_SUBST");
                t.SomaTotalICMSNaoSubst = pni::Valor(r, "#SOMA_TOTAL_ICMS_NAO_SUBT");
                t.SomaTotalBaseIcms = pni::Valor(r, "#SOMATORIO_BASE_CALC_ICMS");
                t.SomaTotalPercentualIcms = pni::Valor(r, "#SOMATORIO_PERCENTUAL_ICMS");
                t.QuantidadeItemNaoSubst = pni::Inteiro(r, "#QUANTIDADE_ITEM_NAO_SUBST");
                t.QuantidadeRegistrosItens = pni::Inteiro(r, "#QUANTIDADE_REGISTROS_ITENS");
                buffer.AddTotalItens(t);
            } else if (nome == QLatin1String("5B")) {
                buffer.AddTotalParcelas(pni::Inteiro(r, "#QUANTIDADE_REGISTROS_PARCELAS"),
                                        pni::Valor(r, "#SOMA_VALOR_PARCELAS"));
            } else if (nome == QLatin1String("9")) {
                buffer.AddTrailer(pni::Inteiro(r, "#QUANTIDADE_REGISTROS_NOTAS"), pni::Inteiro(r, "#QUANTIDADE_REGISTROS_ITENS"),
                                  pni::Inteiro(r, "#QUANTIDADE_REGISTROS_PARCELAS"),
                                  pni::Inteiro(r, "#QUANTIDADE_TOTAL_REGISTROS"));
            }
            KxWaitStep();
        }
    } catch (...) {
        // The reading is closed on failure too before the exception is passed on. Records added
        // before the failure stay in the buffer.
        formato.FechaLeitura();
        throw;
    }
    formato.FechaLeitura();
}
