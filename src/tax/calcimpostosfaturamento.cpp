/*
 * Works out the taxes of one billing item, on an order or note in either direction, and writes its
 * rates, bases and values onto the item and its tax row. Calcula gets the document's shared
 * context and a TImpostos engine, which it borrows from the context or creates when the context
 * has none. It then sets the company's rounding method, clears the document's discount percentage
 * for the run, and calls Executa. Executa reads the header and the document, settles the states,
 * CFOP, ICMS class, ZFM discount and ISS rate, feeds the engine, runs it, and passes every result
 * through two TCalcImpostosGravacao buffers. PendenciaIcms repeats the early steps without writing
 * anything, to report items whose ICMS rate row is missing.
 */
#include "calcimpostosfaturamento.h"

#include "contextoimpostos.h"
#include "impostos.h"

#include "itempedidonota.h"
#include "notaentrada.h"
#include "notasaida.h"
#include "partilhaicms.h"
#include "pedidoentrada.h"
#include "pedidonota.h"
#include "pedidonotaimposto.h"
#include "pedidosaida.h"

#include "cliforgeneric.h"
#include "empresa.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "opernota.h"
#include "prefcomercial.h"
#include "sqlcomando.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace impfat {

// Shared constants: kZero is a default-built decimal used as zero throughout, and kSemLinha is the
// empty substitution row LinhaSubst answers when no row was chosen.
const TKxDecimal kZero;
const TKxDecimal kCem = TKxDecimal::FromInt(100);
const TCalcImpostosSubst kSemLinha;

// "0.00" and "0,.00": both two decimals by the company's rounding method
// (RoundByMask's rule, without reading the mask at every value).
TKxDecimal R2(const TKxDecimal& valor)
{
    return RoundDecimals(valor, 2);
}

TKxDecimal R2Milhar(const TKxDecimal& valor)
{
    return RoundDecimals(valor, 2);
}

// a percent of b, carried to ten decimals.
TKxDecimal Percentual(const TKxDecimal& a, const TKxDecimal& b)
{
    // Example: Percentual(18, 1000) gives 18000 / 100 = 180. The order of the arguments does not
    // change the result.
    return (a * b).Dividido(kCem, 10);
}

// A value grossed up by a rate: valor / ((100 - aliquota) / 100). A rate of
// 100 leaves nothing to divide by: the value stays.
TKxDecimal PorDentro(const TKxDecimal& valor, const TKxDecimal& aliquota)
{
    // Example: a value of 100 at a rate of 18 gives 10000 / 82 = 121.9512195122, carried to ten
    // decimals.
    const TKxDecimal divisor = kCem - aliquota;
    if (divisor.IsZero())
        return valor;
    return (valor * kCem).Dividido(divisor, 10);
}

// Trimmed text of a column. The rules compare flags against "1" and codes against short literals,
// so surrounding blanks would otherwise break the match.
QString Texto(TBusiness* objeto, int coluna)
{
    return objeto->GetFieldAsString(coluna).trimmed();
}

// A null pointer, a closed object or an empty object all count as absent. Callers then skip the
// reads and keep the defaults.
bool Tem(TBusiness* objeto)
{
    return objeto && objeto->Active() && !objeto->IsEmpty();
}

QString UFDe(const TCalcImpostosEndereco* endereco)
{
    // With no address the state is empty. An empty state differs from any real state in the
    // comparisons that follow.
    return endereco ? endereco->Uf : QString();
}

// A null value gives 0. So does a value that toInt cannot convert, because ok stays false and 0 is
// returned instead of a partial number.
int Chave(TBusiness* objeto, int coluna)
{
    const QVariant valor = objeto->FieldOf(coluna)->Value();
    bool ok = false;
    const int chave = valor.isNull() ? 0 : valor.toInt(&ok);
    return ok ? chave : 0;
}

// The rounding method of the document's company for the whole calculation,
// the one in force before put back afterwards.
class TMetodoArredondamento final {
public:
    // The method in force is captured before anything changes. It is replaced only when the
    // company and its preferences are present and MetodoArred is not null; otherwise the method
    // stays as it was.
    explicit TMetodoArredondamento(TEmpresa* empresa) : m_anterior(RoundingMethod())
    {
        TPrefComercial* preferencias = Tem(empresa) ? empresa->GetPrefComercial() : nullptr;
        if (Tem(preferencias) && !preferencias->IsFieldNull(TPrefComercial::MetodoArred))
            SetRoundingMethod(preferencias->GetFieldAsInteger(TPrefComercial::MetodoArred));
    }
    // Restores the captured method when the object leaves Calcula's scope, so an exception thrown
    // by Executa also puts it back.
    ~TMetodoArredondamento() { SetRoundingMethod(m_anterior); }
    TMetodoArredondamento(const TMetodoArredondamento&) = delete;
    TMetodoArredondamento& operator=(const TMetodoArredondamento&) = delete;

private:
    int m_anterior;
};

// Linear search over eighteen fixed CFOP codes. VerificaDescontoZfm calls it with the first four
// digits of the item's CFOP.
bool CfopZonaFranca(int cfop)
{
    static const int lista[] = {1203, 1204, 1208, 1209, 2203, 2204, 2208, 2209, 5109,
                                5110, 5151, 5152, 6109, 6110, 6122, 6123, 6151, 6152};
    return std::find(std::begin(lista), std::end(lista), cfop) != std::end(lista);
}

} // namespace impfat

// The values one item's calculation gives a row (the item or its tax row),
// read back as the row would give them and written once at the end, only
// where they differ from the row's own: a recalculation that finds the same
// taxes leaves the item as it was, without edit state or change events.
// Columns that are not decimal or text are written at once.
class TCalcImpostosGravacao final {
public:
    // tipos: how each column of the row is written, as learned before (the
    // document keeps it for its items); filled as columns are met.
    TCalcImpostosGravacao(TBusiness* linha, QVector<qint16>& tipos)
        : m_linha(linha), m_casasMoeda(KxMaskDecimals(ValueMask())), m_tipos(tipos)
    {
        // Both reserves only set capacity. m_posicao maps a column to its index in m_valores, with
        // -1 meaning nothing is kept for that column; Guarda grows it when a higher column is met.
        m_valores.reserve(96);
        m_posicao.fill(-1, 128);
    }
    TCalcImpostosGravacao(const TCalcImpostosGravacao&) = delete;
    TCalcImpostosGravacao& operator=(const TCalcImpostosGravacao&) = delete;

    TBusiness* Linha() const { return m_linha; }

    // As SetFieldDecimal stores it.
    void Decimal(int coluna, const TKxDecimal& valor)
    {
        int escala = 0;
        // When the column is not a decimal type, any value already kept for it is dropped and the
        // new value is written straight to the row. This keeps a later Grava from overwriting it
        // with the stale kept value.
        if (!Escala(coluna, &escala)) {
            Descarta(coluna);
            m_linha->SetFieldDecimal(coluna, valor);
            return;
        }
        // The value is brought to the column's own scale. Grava then compares it with what the row
        // holds at that same scale, so equal amounts written with different scales count as
        // unchanged.
        Guarda(coluna, false).Decimal = valor.Rescaled(escala);
    }

    // As SetFieldMoney stores it: rounded as money.
    void Moeda(int coluna, const TKxDecimal& valor)
    {
        int escala = 0;
        if (!Escala(coluna, &escala)) {
            Descarta(coluna);
            m_linha->SetFieldMoney(coluna, valor);
            return;
        }
        // Rounded to the money mask's decimals by the rounding method in force, then set to the
        // column's scale. Example: with two money decimals and a column of scale 4, 10.456 is kept
        // as 10.46 at four places.
        Guarda(coluna, false).Decimal = RoundDecimals(valor, m_casasMoeda).Rescaled(escala);
    }

    void Texto(int coluna, const QString& valor)
    {
        // Only string columns are buffered as text. Any other column gets the text through
        // SetFieldAsString at once, after its kept value is dropped.
        if (Tipo(coluna) != kTexto) {
            Descarta(coluna);
            m_linha->SetFieldAsString(coluna, valor);
            return;
        }
        Guarda(coluna, true).Texto = valor;
    }

    // Booleans travel as "1" or "0". A string column buffers them; any other column receives them
    // at once through Texto's write-through path.
    void Booleano(int coluna, bool valor) { Texto(coluna, valor ? QStringLiteral("1") : QStringLiteral("0")); }

    void Inteiro(int coluna, qint64 valor)
    {
        // Integers are never buffered. The row is written only when the column is null or holds a
        // different number, so writing an equal value leaves the row out of edit state.
        Descarta(coluna);
        TKxField* campo = m_linha->FieldOf(coluna);
        if (campo->IsNull() || campo->AsLargeInt() != valor)
            m_linha->SetFieldAsInteger(coluna, valor);
    }

    void Nulo(int coluna)
    {
        // As with integers: a column that is already null is not touched.
        Descarta(coluna);
        if (!m_linha->IsFieldNull(coluna))
            m_linha->SetFieldNull(coluna);
    }

    TKxDecimal LeDecimal(int coluna)
    {
        // A kept value of the same kind wins over the row. This lets a later rule read what an
        // earlier rule wrote before Grava runs; a kept value of the other kind falls back to the
        // row.
        const TValor* valor = Guardado(coluna);
        return valor && !valor->EhTexto ? valor->Decimal : m_linha->GetFieldAsDecimal(coluna);
    }

    QString LeTexto(int coluna)
    {
        const TValor* valor = Guardado(coluna);
        return valor && valor->EhTexto ? valor->Texto : m_linha->GetFieldAsString(coluna);
    }

    bool LeBooleano(int coluna) { return LeTexto(coluna) == QLatin1String("1"); }

    // Writes the values kept, in the order first given, where they changed.
    // The row's observers hear of it once, at the end, as a change of the
    // whole row (as the totals write theirs): no column the engine gives has
    // a change rule of its own, and a change event per column cost more than
    // the calculation.
    void Grava()
    {
        // The kept values and the position table are taken and reset before any write. If a write
        // throws, the buffer is already empty and the next use starts clean.
        const QVector<TValor> valores = std::exchange(m_valores, {});
        m_posicao.fill(-1);
        QVector<const TValor*> mudados;
        for (const TValor& valor : valores) {
            const QVariant atual = m_linha->FieldOf(valor.Coluna)->Value();
            const bool nulo = KxIsNull(atual);
            bool muda;
            if (valor.EhTexto)
                // A null text leaves a null column null.
                muda = nulo ? !valor.Texto.isNull() : atual.toString() != valor.Texto;
            else
                muda = nulo || atual.metaType() != m_tipoDecimal || !(atual.value<TKxDecimal>() == valor.Decimal);
            if (muda)
                mudados << &valor;
        }
        // With nothing changed, DisableControls and EnableControls are never called and the row is
        // left exactly as it was.
        if (mudados.isEmpty())
            return;
        TKxDataSet* dados = m_linha->GetInternalDataSet();
        // Controls stay disabled across the writes so the observers react once, at EnableControls.
        // The catch re-enables them before rethrowing, so the two calls stay paired.
        dados->DisableControls();
        try {
            for (const TValor* valor : std::as_const(mudados)) {
                if (valor->EhTexto)
                    m_linha->SetFieldAsString(valor->Coluna, valor->Texto);
                else
                    m_linha->SetFieldDecimal(valor->Coluna, valor->Decimal);
            }
        } catch (...) {
            dados->EnableControls();
            throw;
        }
        dados->EnableControls();
    }

private:
    // One kept value. EhTexto says whether Texto or Decimal holds it; the other member stays at
    // its default.
    struct TValor {
        int Coluna = 0;
        bool EhTexto = false;
        TKxDecimal Decimal;
        QString Texto;
    };

    // A column written as it stands (neither decimal nor text), as text, or
    // as a decimal of that scale (0 and above).
    static constexpr qint16 kOutro = -1;
    static constexpr qint16 kTexto = -2;
    // kDesconhecido marks a slot of m_tipos not learned yet. Resizing fills the new slots with it
    // so Tipo knows to inspect the field.
    static constexpr qint16 kDesconhecido = -3;

    // Type of a column, cached in the vector the caller passes in, so a column is inspected only
    // once for as long as that vector lives. BCD columns take their size as the scale (never below
    // 0), currency takes scale 4, strings are text, and anything else is kOutro. A negative column
    // is inspected every time and never cached.
    qint16 Tipo(int coluna)
    {
        if (coluna >= 0 && coluna < m_tipos.size() && m_tipos[coluna] != kDesconhecido)
            return m_tipos[coluna];
        const TKxField* campo = m_linha->FieldOf(coluna);
        qint16 tipo = kOutro;
        switch (campo->DataType()) {
        case ftBCD:
        case ftFMTBcd:
            tipo = qint16(qMax(0, campo->Size()));
            break;
        case ftCurrency:
            tipo = 4;
            break;
        case ftString:
            tipo = kTexto;
            break;
        default:
            break;
        }
        if (coluna >= 0) {
            if (coluna >= m_tipos.size())
                m_tipos.resize(coluna + 1, kDesconhecido);
            m_tipos[coluna] = tipo;
        }
        return tipo;
    }

    // True only for decimal types, with the scale taken from the cached type. For text and other
    // types it returns false and leaves *escala untouched.
    bool Escala(int coluna, int* escala)
    {
        const qint16 tipo = Tipo(coluna);
        if (tipo < 0)
            return false;
        *escala = tipo;
        return true;
    }

    // Pointer into m_valores. Any later Guarda append or Descarta removal may invalidate it, so it
    // must be used at once.
    const TValor* Guardado(int coluna) const
    {
        const int posicao = coluna >= 0 && coluna < m_posicao.size() ? m_posicao[coluna] : -1;
        return posicao >= 0 ? &m_valores[posicao] : nullptr;
    }

    // A column's first kept value is appended at the end, which fixes its place in Grava's order.
    // Later values for the same column reuse that slot, and EhTexto follows the most recent call.
    TValor& Guarda(int coluna, bool texto)
    {
        if (coluna >= m_posicao.size())
            m_posicao.resize(coluna + 1, -1);
        int& posicao = m_posicao[coluna];
        if (posicao < 0) {
            posicao = int(m_valores.size());
            m_valores.append(TValor{coluna, texto, {}, {}});
        }
        TValor& valor = m_valores[posicao];
        valor.EhTexto = texto;
        return valor;
    }

    // Removes the kept value and moves down every position above it, keeping m_posicao aligned
    // with m_valores. Example: columns 5, 9 and 12 kept at 0, 1 and 2; dropping column 9 removes
    // index 1, and column 12 moves to position 1.
    void Descarta(int coluna)
    {
        if (coluna < m_posicao.size() && m_posicao[coluna] >= 0) {
            const int posicao = m_posicao[coluna];
            m_valores.removeAt(posicao);
            m_posicao[coluna] = -1;
            for (int& outra : m_posicao) {
                if (outra > posicao)
                    --outra;
            }
        }
    }

    // The row written to. The buffer does not own it.
    TBusiness* m_linha;
    // RoundValue's decimals.
    const int m_casasMoeda;
    // Refers to the type vector the caller supplies. That vector must outlive the buffer, because
    // Tipo writes what it learns back into it.
    QVector<qint16>& m_tipos;
    // Used by Grava to tell whether a column's current variant really holds a TKxDecimal before
    // comparing amounts.
    const QMetaType m_tipoDecimal = QMetaType::fromType<TKxDecimal>();
    QVector<TValor> m_valores;
    QVector<int> m_posicao;
};

// What one item's calculation reads of its document, taken once per item
// instead of at every rule.
struct TCalcImpostosFaturamento::TDadosDocumento {
    // Cadastros points at the context's header, and Comercial and Entrega point at addresses the
    // context gives out. Either address may be null, and Entrega is filled only for exit
    // documents.
    const TCalcImpostosCabecalho* Cadastros = nullptr;
    const TCalcImpostosEndereco* Comercial = nullptr;
    const TCalcImpostosEndereco* Entrega = nullptr;
    QString TipoDocumento;
    int IndPresenca = 0;
    bool ConsumidorFinal = false;
    int IdDest = 0;
    // Party key, passed to the context's contributor lookup in CalculaFcp.
    int CliFor = 0;
    // True only when the freight type is "2" and the carrier is the company's own.
    bool FreteNaBase = false;
    // Can be true only on an entry note with emissaoPropria set.
    bool EmissaoPropria = false;
    TKxDecimal PercEncargoFinan;
};

// The document is the item's Qt parent cast to TPedidoNota. A null item or a parent of another
// class throws at once. m_descontoIpi is added to the IPI discount only when the item carries the
// ZFM discount.
TCalcImpostosFaturamento::TCalcImpostosFaturamento(TItemPedidoNota* item, const TKxDecimal& descontoIpi)
    : m_item(item), m_pedidoNota(item ? qobject_cast<TPedidoNota*>(item->parent()) : nullptr),
      m_descontoIpi(descontoIpi)
{
    if (!m_pedidoNota)
        throw EKxError(QStringLiteral("-Pedido não encontrado com \"pai\" do item."));
}

// A borrowed engine goes back to the context. An engine the object created itself is freed by its
// unique_ptr instead.
TCalcImpostosFaturamento::~TCalcImpostosFaturamento()
{
    if (m_contexto && m_impostos && !m_impostosProprios)
        m_contexto->DevolveImpostos();
}

// True only when a row exists and its first column, trimmed, is "1". A party with no row counts as
// a non-contributor.
bool TCalcImpostosFaturamento::IsContribuinte(int cliFor)
{
    std::unique_ptr<TKxDataSet> consulta(TKxDataSet::CreateQuery(
        QStringLiteral("SELECT CONTRIBUINTE FROM ALLCLIFORCONFIG WHERE PK_CLIFOR = :PK_CLIFOR")));
    consulta->SetParamByName(QStringLiteral("PK_CLIFOR"), cliFor);
    consulta->Open();
    return !consulta->IsEmpty() && consulta->Fields(0)->AsString().trimmed() == QLatin1String("1");
}

// "S" picks the exit value, and "E" or "I" pick the entry value. Any other movement throws, and
// that includes the empty movement before Executa or PendenciaIcms has set it.
TKxDecimal TCalcImpostosFaturamento::GetEntradaSaida(const TKxDecimal& saida, const TKxDecimal& entrada) const
{
    if (m_tipoMovimento == QLatin1String("S"))
        return saida;
    if (m_tipoMovimento == QLatin1String("E") || m_tipoMovimento == QLatin1String("I"))
        return entrada;
    throw EKxError(QStringLiteral("-Tipo de Movimento Inválido %1")
                       .arg(QStringLiteral("TCalcImpostosFaturamento.GetEntradaSaida")));
}

void TCalcImpostosFaturamento::Calcula()
{
    // The context belongs to the document, and the engine is taken only once per object. A second
    // Calcula on the same object reuses m_impostos.
    m_contexto = TContextoImpostos::Do(m_pedidoNota);
    if (!m_impostos) {
        m_impostos = m_contexto->TomaImpostos();
        if (!m_impostos) {
            m_impostosProprios = std::make_unique<TImpostos>();
            m_impostos = m_impostosProprios.get();
        }
    }
    IdentificaDocumento();

    // The company's rounding method lasts until Calcula returns, through Executa and through the
    // restoring of the discount.
    impfat::TMetodoArredondamento metodo(m_pedidoNota->GetEmpresa());

    // No document-level percentage may enter the item's bases; the document
    // gets its own back whatever happens.
    const TKxDecimal percDesconto = m_pedidoNota->GetFieldAsDecimal(TPedidoNota::percDesconto);
    // Only a non-zero percentage is cleared. The original is kept in percDesconto and written back
    // on both the normal and the exception path.
    const bool zerarDesconto = !percDesconto.IsZero();
    if (zerarDesconto)
        m_pedidoNota->SetFieldDecimal(TPedidoNota::percDesconto, impfat::kZero);
    try {
        Executa();
    } catch (...) {
        if (zerarDesconto)
            m_pedidoNota->SetFieldDecimal(TPedidoNota::percDesconto, percDesconto);
        throw;
    }
    if (zerarDesconto)
        m_pedidoNota->SetFieldDecimal(TPedidoNota::percDesconto, percDesconto);
}

void TCalcImpostosFaturamento::IdentificaDocumento()
{
    // The first matching class sets the document kind. When no class matches, m_documento keeps
    // its previous value.
    if (qobject_cast<TNotaSaida*>(m_pedidoNota))
        m_documento = TDocumento::NotaSaida;
    else if (qobject_cast<TPedidoSaida*>(m_pedidoNota))
        m_documento = TDocumento::PedidoSaida;
    else if (qobject_cast<TNotaEntrada*>(m_pedidoNota))
        m_documento = TDocumento::NotaEntrada;
    else if (qobject_cast<TPedidoEntrada*>(m_pedidoNota))
        m_documento = TDocumento::PedidoEntrada;
}

// Runs the same steps as Executa up to the ICMS class resolution, but writes nothing. It answers
// empty when ICMS is not due for the item or a rate row was found, and otherwise a message naming
// the class and the missing state.
QString TCalcImpostosFaturamento::PendenciaIcms()
{
    m_contexto = TContextoImpostos::Do(m_pedidoNota);
    IdentificaDocumento();
    const TCalcImpostosCabecalho& cadastros = LeCabecalho();
    // A Simples Nacional company's ICMS follows the item's CSOSN.
    if (cadastros.EmpresaSimples)
        return QString();
    // Same choice of movement as Executa: exit documents are "S", imports "I", and everything else
    // "E".
    if (DocumentoSaida())
        m_tipoMovimento = QStringLiteral("S");
    else if (cadastros.Importacao)
        m_tipoMovimento = QStringLiteral("I");
    else
        m_tipoMovimento = QStringLiteral("E");
    m_formula = m_contexto->Formula(m_item->GetFieldAsString(TItemPedidoNota::fk_macro), m_item);
    m_produto = m_contexto->Produto(m_item->GetFieldAsString(TItemPedidoNota::fk_produto), m_item);
    const QString status = impfat::Texto(m_item, TItemPedidoNota::statusCalc).toUpper();
    // A missing formula or product, or status "D" or "R", means the item is not checked.
    if (!m_formula || !m_produto || status == QLatin1String("D") || status == QLatin1String("R"))
        return QString();
    const TCalcImpostosFormula& formula = *m_formula;
    if (!formula.CalculaImposto || !formula.TemSituacao || !formula.CalcIcms)
        return QString();
    const bool mercadoria = m_produto->ProdutoServico == QLatin1String("P");
    // Goods are always checked. Services are checked only when the formula has IcmsServico set;
    // any other product kind is skipped.
    if (!mercadoria && !(m_produto->ProdutoServico == QLatin1String("S") && formula.IcmsServico))
        return QString();
    m_origemMercadoria = m_produto->OrigemMercadoria;
    m_classificacao = nullptr;
    LeDocumento();
    DefineUFs();
    CarregaClasseIcms();
    if (m_classeIcmsInfo.Encontrado)
        return QString();
    const QString codigo = m_item->GetFieldAsString(TItemPedidoNota::fk_macro).trimmed();
    // Reports the formula's class when the context knows it, otherwise the product's class,
    // otherwise 0, which produces the message that the formula has no class.
    const int classe = m_contexto->ClasseIcms(formula.FkClasseIcms) ? formula.FkClasseIcms
                       : m_contexto->ClasseIcms(m_produto->FkClasseIcms) ? m_produto->FkClasseIcms
                                                                        : 0;
    if (classe == 0)
        return QStringLiteral("a Fórmula Fiscal %1 não tem Classificação de ICMS (cadastre-a na fórmula)").arg(codigo);
    // The state UfDaAliquota answers, the same state CarregaClasseIcms looked up in the class.
    const QString uf = UfDaAliquota().trimmed();
    if (uf.isEmpty())
        return QStringLiteral("o endereço comercial do documento não tem estado (UF)");
    // The class description is read straight from the database. A missing row yields a null
    // variant, which turns into empty text in the message.
    const QVariant descricao =
        TSqlComando{QStringLiteral("SELECT DESCRICAO FROM FATCLASSEICMS WHERE PK_CLASSEICMS = :PK_CLASSEICMS"),
                    {{QStringLiteral("PK_CLASSEICMS"), classe}}}
            .PrimeiroValor();
    return QStringLiteral("Estado %1 %2 não existente na Classificação de ICMS %3 - %4 (cadastre a alíquota do "
                          "estado na classificação)")
        .arg(uf == m_ufDestino.trimmed() && uf != m_ufOrigem.trimmed() ? QStringLiteral("destino")
             : m_tipoMovimento == QLatin1String("S")                   ? QStringLiteral("destino")
                                                                       : QStringLiteral("de origem"),
             uf)
        .arg(classe)
        .arg(descricao.toString().trimmed());
}

QStringList TCalcImpostosFaturamento::PendenciasIcms(TPedidoNota* documento)
{
    QStringList linhas;
    // A missing, closed or empty item set gives an empty list and no prompt.
    TItemPedidoNota* itens = documento ? documento->GetItems() : nullptr;
    if (!itens || !itens->Active() || itens->IsEmpty())
        return linhas;
    // A pending edit is posted first, so every item is read with its saved values.
    if (itens->IsEditing())
        itens->Post();
    // The bookmark is put back on both paths, so the caller's current item does not move.
    itens->PushBookmark();
    try {
        int numero = 0;
        for (itens->First(); !itens->Eof(); itens->Next()) {
            ++numero;
            // A new calculator per row, built on the item set, so it reads the current row. The
            // empty IPI discount plays no part in the check.
            const QString pendencia = TCalcImpostosFaturamento(itens, TKxDecimal()).PendenciaIcms();
            if (pendencia.isEmpty())
                continue;
            const int item = itens->GetFieldAsInteger(TItemPedidoNota::numeroItem);
            // The item is named by its number, or by its position when the number is 0 or less.
            // Example: the third row with number 0 and product X reads " - Item 3 (X): ...".
            linhas << QStringLiteral(" - Item %1 (%2): %3")
                          .arg(item > 0 ? item : numero)
                          .arg(itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed(), pendencia);
        }
    } catch (...) {
        itens->PopBookmark();
        throw;
    }
    itens->PopBookmark();
    return linhas;
}

bool TCalcImpostosFaturamento::ConfirmaGravacaoSemIcms(TPedidoNota* documento)
{
    const QStringList pendencias = PendenciasIcms(documento);
    // With no pendency it answers true without asking. Otherwise it answers true only when the
    // user's reply is IDYES.
    if (pendencias.isEmpty())
        return true;
    return Pergunta(QStringLiteral("O ICMS destes itens não pode ser calculado e ficaria 0,00:\r\n") +
                    pendencias.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\nGravar assim mesmo?")) == IDYES;
}

void TCalcImpostosFaturamento::Executa()
{
    const TCalcImpostosCabecalho& cadastros = LeCabecalho();
    if (DocumentoSaida())
        m_tipoMovimento = QStringLiteral("S");
    else if (cadastros.Importacao)
        m_tipoMovimento = QStringLiteral("I");
    else
        m_tipoMovimento = QStringLiteral("E");
    // The engine gets the movement before any of its inputs are set.
    m_impostos->SetTipoMovimento(m_tipoMovimento);

    m_formula = m_contexto->Formula(m_item->GetFieldAsString(TItemPedidoNota::fk_macro), m_item);
    m_produto = m_contexto->Produto(m_item->GetFieldAsString(TItemPedidoNota::fk_produto), m_item);
    const QString status = impfat::Texto(m_item, TItemPedidoNota::statusCalc).toUpper();
    // Returns before the buffers exist, so nothing at all is written for these items.
    if (!m_formula || !m_produto || status == QLatin1String("D") || status == QLatin1String("R"))
        return;
    m_origemMercadoria = m_produto->OrigemMercadoria;
    m_classificacao = nullptr;
    LeDocumento();

    // What the rules write is kept and written once at the end, only where
    // it changed; whatever was reached is written on a failure too, as it
    // would have been column by column.
    TCalcImpostosGravacao item(m_item, m_contexto->TiposColunas(m_item));
    TCalcImpostosGravacao linha(m_item->GetImposto(), m_contexto->TiposColunas(m_item->GetImposto()));
    m_gravaItem = &item;
    m_gravaLinha = &linha;
    bool postaLinha = false;
    try {
        const bool calculaImposto = m_formula->CalculaImposto;
        // Zeroing goes through the buffer, so columns that already hold zero are never touched.
        if (calculaImposto)
            ZeraImpostos();

        DefineUFs();
        DefineCfop();
        CarregaClasseIcms();
        VerificaDescontoZfm();
        // The ISS rate is loaded only for services. CarregaImpostos reads it only for them as
        // well.
        if (m_produto->ProdutoServico == QLatin1String("S"))
            CarregaAliquotaIss();

        // Document type "6" stops after the CFOP, class and ZFM steps. Only status "C" runs the
        // engine and writes its results; any other status stops once the inputs are loaded.
        if (calculaImposto && m_dados->TipoDocumento != QLatin1String("6")) {
            CarregaEntradas();
            CarregaImpostos();
            if (status == QLatin1String("C")) {
                m_impostos->Calcula();
                GravaImpostos();
                postaLinha = true;
            }
        }
    } catch (...) {
        // The pointers are cleared before writing, so no rule can touch a buffer during Grava.
        m_gravaItem = nullptr;
        m_gravaLinha = nullptr;
        // Whatever was reached is written. Errors from these writes are swallowed so that the
        // original exception propagates.
        try {
            item.Grava();
            linha.Grava();
        } catch (...) {
        }
        throw;
    }
    m_gravaItem = nullptr;
    m_gravaLinha = nullptr;
    item.Grava();
    linha.Grava();
    // The tax row is posted only after a complete calculation and only when it is in edit state.
    // The item row is left to the caller.
    if (postaLinha && linha.Linha()->IsEditing())
        linha.Linha()->Post();
}

// The header is cached in the context. It is reused while the company, party and operation keys
// match those it was read with; otherwise it is reset and read again.
const TCalcImpostosCabecalho& TCalcImpostosFaturamento::LeCabecalho()
{
    TPedidoNota* documento = m_pedidoNota;
    TCalcImpostosCabecalho& c = m_contexto->Cabecalho();
    const QVariant chaveEmpresa = documento->FieldOf(TPedidoNota::fk_empresa)->Value();
    const QVariant chaveCliFor = documento->FieldOf(TPedidoNota::fk_clifor)->Value();
    const QVariant chaveOperacao = documento->FieldOf(TPedidoNota::fk_operNota)->Value();
    if (c.Lido && c.ChaveEmpresa == chaveEmpresa && c.ChaveCliFor == chaveCliFor && c.ChaveOperacao == chaveOperacao)
        return c;
    c = TCalcImpostosCabecalho();
    TEmpresa* empresa = documento->GetEmpresa();
    // A missing company, party or operation leaves the matching Tem flag false and its fields at
    // their defaults, which the rules then treat as unset.
    if (impfat::Tem(empresa)) {
        c.TemEmpresa = true;
        c.UfEmpresa = impfat::Texto(empresa, TEmpresa::fk_uf).toUpper();
        c.EmpresaSimples = empresa->GetFieldAsBoolean(TEmpresa::optanteSimples);
        TPrefComercial* preferencias = empresa->GetPrefComercial();
        if (impfat::Tem(preferencias)) {
            c.IpiEncargo = preferencias->GetFieldAsBoolean(TPrefComercial::CalcIPI_Enc_Financ);
            c.PercPartilha = preferencias->GetFieldAsDecimal(TPrefComercial::PercPartilha);
        }
    }
    TCliForGeneric* cliFor = documento->GetCliFor();
    if (impfat::Tem(cliFor)) {
        c.TemCliFor = true;
        c.TipoPessoa = impfat::Texto(cliFor, TCliForGeneric::tipoPessoa).toUpper();
        c.CliForSubTributaria = cliFor->GetFieldAsBoolean(TCliForGeneric::subtributaria);
        c.CliForZfm = cliFor->GetFieldAsBoolean(TCliForGeneric::ZFM);
        c.CliForSimples = cliFor->GetFieldAsBoolean(TCliForGeneric::OptanteSimples);
    }
    TOperNota* operacao = documento->GetOperNota();
    if (impfat::Tem(operacao)) {
        c.Devolucao = operacao->GetFieldAsBoolean(TOperNota::devolucao);
        c.Importacao = operacao->GetFieldAsBoolean(TOperNota::NOTAIMPORTACAO);
    }
    c.ChaveEmpresa = chaveEmpresa;
    c.ChaveCliFor = chaveCliFor;
    c.ChaveOperacao = chaveOperacao;
    c.Lido = true;
    return c;
}

// Read fresh for every item. The delivery key exists only for exit notes and exit orders and is 0
// for every other kind.
void TCalcImpostosFaturamento::LeDocumento()
{
    auto d = std::make_unique<TDadosDocumento>();
    TPedidoNota* documento = m_pedidoNota;
    d->Cadastros = &m_contexto->Cabecalho();

    const int comercial = impfat::Chave(documento, TPedidoNota::fk_endComercial);
    int entrega = 0;
    if (m_documento == TDocumento::NotaSaida)
        entrega = impfat::Chave(documento, TNotaSaida::fk_endEntrega);
    else if (m_documento == TDocumento::PedidoSaida)
        entrega = impfat::Chave(documento, TPedidoSaida::fk_endEntrega);
    // The commercial address is looked up with the delivery key as the second argument, and the
    // delivery address with the commercial key. Entrega stays null for entry documents.
    d->Comercial = m_contexto->Endereco(comercial, {entrega});
    if (DocumentoSaida())
        d->Entrega = m_contexto->Endereco(entrega, {comercial});

    d->TipoDocumento = impfat::Texto(documento, TPedidoNota::tipoDocumento);
    d->IndPresenca = documento->GetFieldAsInteger(TPedidoNota::IndPresenca);
    // The document's flags are stored as text, so "1" means set.
    d->ConsumidorFinal = impfat::Texto(documento, TPedidoNota::ConsumidorFinal) == QLatin1String("1");
    d->IdDest = documento->GetFieldAsInteger(TPedidoNota::IdDest);
    d->CliFor = documento->GetFieldAsInteger(TPedidoNota::fk_clifor);
    d->FreteNaBase = impfat::Texto(documento, TPedidoNota::tipoFrete) == QLatin1String("2") &&
                     documento->GetFieldAsBoolean(TPedidoNota::transportadoraPropria);
    d->PercEncargoFinan = documento->GetFieldAsDecimal(TPedidoNota::percEncargoFinan);
    auto* notaEntrada = qobject_cast<TNotaEntrada*>(documento);
    d->EmissaoPropria = notaEntrada && notaEntrada->GetFieldAsBoolean(TNotaEntrada::emissaoPropria);
    m_dados = std::move(d);
}

// Item rate columns are zeroed with kZero. The tax row's own list of columns is zeroed at scale 2,
// so they compare equal to a stored 0.00 and are not rewritten.
void TCalcImpostosFaturamento::ZeraImpostos()
{
    for (int coluna :
         {TItemPedidoNota::aliqIPI, TItemPedidoNota::aliqICMS, TItemPedidoNota::aliqIR, TItemPedidoNota::aliqISS,
          TItemPedidoNota::aliqINSS, TItemPedidoNota::aliqPIS, TItemPedidoNota::aliqCOFINS, TItemPedidoNota::aliqCSLL,
          TItemPedidoNota::aliqRedICMS, TItemPedidoNota::AliqDif, TItemPedidoNota::pST,
          TItemPedidoNota::AliqInternaIcms, TItemPedidoNota::AliqFcp})
        m_gravaItem->Decimal(coluna, impfat::kZero);
    for (int coluna : TPedidoNotaImposto::ColunasZeradas())
        m_gravaLinha->Decimal(coluna, TKxDecimal(0, 2));
}

// A purchase or import that is not a return comes from the party's commercial state into the
// company's state. Sales and returns go the other way. Example: a company in SP buying from PR has
// origin PR and destination SP, and a return of that purchase has origin SP and destination PR.
void TCalcImpostosFaturamento::DefineUFs()
{
    const QString& ufEmpresa = m_dados->Cadastros->UfEmpresa;
    const QString ufComercial = impfat::UFDe(m_dados->Comercial);
    if ((m_tipoMovimento == QLatin1String("E") || m_tipoMovimento == QLatin1String("I")) && !m_dados->Cadastros->Devolucao) {
        m_ufOrigem = ufComercial;
        m_ufDestino = ufEmpresa;
    } else {
        m_ufOrigem = ufEmpresa;
        m_ufDestino = ufComercial;
    }
}

// The foreign CFOP is used for imports, for destination EX and for party type E. The interstate
// CFOP is used when the states differ and the sale is not in person (IndPresenca other than 1).
// Otherwise the in-state CFOP applies, so an SP sale to RJ at the counter takes the in-state CFOP.
void TCalcImpostosFaturamento::DefineCfop()
{
    const TCalcImpostosFormula& formula = *m_formula;
    const QString* cfop = &formula.CfopEst;
    if (m_tipoMovimento == QLatin1String("I") || m_ufDestino == QLatin1String("EX") ||
        m_dados->Cadastros->TipoPessoa == QLatin1String("E"))
        cfop = &formula.CfopExt;
    else if (m_ufDestino != m_ufOrigem && m_dados->IndPresenca != 1)
        cfop = &formula.CfopFora;
    // Written through the buffer. VerificaDescontoZfm reads it back on the very next step, and
    // CalculaSubstituicao may replace it.
    m_gravaItem->Texto(TItemPedidoNota::fk_cfop, *cfop);
}

QString TCalcImpostosFaturamento::UfDaAliquota() const
{
    // The rate rows of a class are by the other party's state, as the NF-e
    // items and every other reader of the class take them: a purchase from
    // PR takes the PR row (the interstate rate), not the company's internal
    // one, which would leave an interstate purchase without ICMS when the
    // class has no row for the company's own state. An import pays the
    // company's state.
    if (m_tipoMovimento == QLatin1String("E") && !m_dados->Cadastros->Devolucao)
        return m_ufOrigem;
    return m_ufDestino;
}

// Class info and the rate row key are reset for every item. The formula's class is tried first,
// and its rate row key is kept for the sharing. When no row is found, the product's class is tried
// with the same route.
void TCalcImpostosFaturamento::CarregaClasseIcms()
{
    m_classeIcmsInfo = TClasseICMSInfo();
    m_pkAliqFormula = 0;
    const QString ufAliquota = UfDaAliquota();
    const TCalcImpostosClasseIcms* classeFormula = m_contexto->ClasseIcms(m_formula->FkClasseIcms);
    if (classeFormula) {
        classeFormula->Resolve(m_ufOrigem, m_ufDestino, m_classeIcmsInfo, m_origemMercadoria, ufAliquota);
        if (m_classeIcmsInfo.Encontrado)
            m_pkAliqFormula = m_classeIcmsInfo.PkClasseIcmsAliq;
        // The buyer at the counter pays the tax of the place of sale. The
        // rate row of the route stays the sharing's unless the place of
        // sale has one of its own.
        if (m_dados->IndPresenca == 1) {
            // The sale at the counter is resolved again from origin to origin. The sharing's rate
            // row key is replaced only when the new row is found with a positive key.
            m_classeIcmsInfo = TClasseICMSInfo();
            classeFormula->Resolve(m_ufOrigem, m_ufOrigem, m_classeIcmsInfo, m_origemMercadoria);
            if (m_classeIcmsInfo.Encontrado && m_classeIcmsInfo.PkClasseIcmsAliq > 0)
                m_pkAliqFormula = m_classeIcmsInfo.PkClasseIcmsAliq;
        }
    }
    if (!m_classeIcmsInfo.Encontrado) {
        if (const TCalcImpostosClasseIcms* classeProduto = m_contexto->ClasseIcms(m_produto->FkClasseIcms))
            classeProduto->Resolve(m_ufOrigem, m_ufDestino, m_classeIcmsInfo, m_origemMercadoria, ufAliquota);
    }
}

void TCalcImpostosFaturamento::VerificaDescontoZfm()
{
    // For exits, the SUFRAMA code comes from the delivery address. For entries, it comes from the
    // commercial address, and only on returns.
    QString suframa;
    bool temSuframa = false;
    if (DocumentoSaida()) {
        temSuframa = m_dados->Entrega != nullptr;
        if (temSuframa)
            suframa = m_dados->Entrega->CodigoSuframa;
    } else if (DocumentoEntrada()) {
        if (m_dados->Cadastros->Devolucao && m_dados->Comercial) {
            temSuframa = true;
            suframa = m_dados->Comercial->CodigoSuframa;
        }
    }

    // The CFOP is read from the buffer as DefineCfop left it. A dot is dropped and the first four
    // digits are taken, so "5.109" becomes 5109.
    QString texto = m_gravaItem->LeTexto(TItemPedidoNota::fk_cfop).trimmed();
    const int ponto = texto.indexOf(QLatin1Char('.'));
    if (ponto >= 0)
        texto.remove(ponto, 1);
    bool ok = false;
    const int cfop = texto.left(4).toInt(&ok);
    // A missing or non-numeric CFOP throws even when no SUFRAMA code is involved.
    if (!ok)
        throw EKxError(QStringLiteral("-CFOP não informada."));
    if (!temSuframa || suframa.isEmpty())
        return;

    bool numero = false;
    // The code must convert whole to a number greater than zero. Together with a ZFM party,
    // national origin "0" and a listed CFOP, it sets the discount. This method only ever sets the
    // flag, never clears it.
    const qint64 codigo = suframa.toLongLong(&numero);
    if (m_dados->Cadastros->TemCliFor && m_dados->Cadastros->CliForZfm && numero && codigo > 0 &&
        m_origemMercadoria == QLatin1String("0") && impfat::CfopZonaFranca(cfop))
        m_gravaItem->Booleano(TItemPedidoNota::descZfm, true);
}

// The first non-zero rate wins: the context's rate for this municipality and product, then the
// product's own rate, then the municipality's rate. Example: the context answers 0 and the product
// has 3, so the rate is 3.
void TCalcImpostosFaturamento::CarregaAliquotaIss()
{
    const TCalcImpostosEndereco* endereco = nullptr;
    if (DocumentoSaida())
        endereco = m_dados->Entrega;
    else if (DocumentoEntrada())
        endereco = m_dados->Comercial;
    const int municipio = endereco ? endereco->FkMunicipio : 0;
    const QString produto = m_item->GetFieldAsString(TItemPedidoNota::fk_produto);

    m_aliquotaIss = impfat::kZero;
    if (municipio > 0)
        m_aliquotaIss = m_contexto->AliquotaIssMunicipioProduto(municipio, produto);
    if (m_aliquotaIss.IsZero())
        m_aliquotaIss = m_produto->AliqIss;
    // municipio above 0 means the address exists, so endereco is not null when it is read here.
    if (m_aliquotaIss.IsZero() && municipio > 0 && endereco->TemMunicipio)
        m_aliquotaIss = endereco->AliqIssMunicipio;
}

void TCalcImpostosFaturamento::CarregaEntradas()
{
    const TKxDecimal quantidade = m_item->GetFieldAsDecimal(TItemPedidoNota::quantidade);

    // The goods value is quantity times unit price, rounded to two decimals by the method in
    // force. Example: 3 × 10.555 = 31.665.
    m_impostos->SetValorMercadoria(impfat::R2(quantidade * m_item->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario)));
    m_impostos->SetQuantidade(quantidade);
    // Freight, insurance and other expenses are summed and rounded to four decimals.
    // CalculaSubstituicao uses the unrounded sum from the item instead.
    m_impostos->SetDespesasAcessorias(
        RoundDecimals(m_item->GetFieldAsDecimal(TItemPedidoNota::VlrFrete) +
                          m_item->GetFieldAsDecimal(TItemPedidoNota::VlrSeguro) +
                          m_item->GetFieldAsDecimal(TItemPedidoNota::VlrOutrasDesp),
                      4));
    // The financial charge is its percentage of the gross total, rounded to two decimals. Example:
    // 2% of 500 = 10.00.
    m_impostos->SetEncargoFinanceiro(impfat::R2(
        impfat::Percentual(m_dados->PercEncargoFinan, m_item->GetFieldAsDecimal(TItemPedidoNota::totalBruto))));

    const bool empresaSimples = m_dados->Cadastros->TemEmpresa && m_dados->Cadastros->EmpresaSimples;
    const QString& tipoDocumento = m_dados->TipoDocumento;
    // Document type "3" with own issue uses the company's Simples status. Type "3" without own
    // issue, and type "1", use the party's status. Any other type uses the company's.
    bool simples = empresaSimples && tipoDocumento != QLatin1String("3");
    if (tipoDocumento == QLatin1String("3") || tipoDocumento == QLatin1String("1")) {
        if (tipoDocumento == QLatin1String("3") && m_dados->EmissaoPropria)
            simples = empresaSimples;
        else
            simples = m_dados->Cadastros->TemCliFor && m_dados->Cadastros->CliForSimples;
    }
    m_impostos->SetOptanteSimples(simples);
    m_impostos->SetFreteNaBase(m_dados->FreteNaBase);
    m_impostos->SetAtividadeEmpresa(m_contexto->AtividadeEmpresa());
}

void TCalcImpostosFaturamento::CarregaImpostos()
{
    const TCalcImpostosFormula& formula = *m_formula;
    const TCalcImpostosClassificacao& classificacao = Classificacao();
    const int motivoDesIcms = formula.TemSituacao ? formula.MotivoDesIcms : 0;
    const bool calcIcms = formula.TemSituacao && formula.CalcIcms;
    const bool calcIpi = formula.TemSituacao && formula.CalcIpi;

    const QString& produtoServico = m_produto->ProdutoServico;
    const TKxDecimal quantidade = m_item->GetFieldAsDecimal(TItemPedidoNota::quantidade);
    const TKxDecimal descontoUnitario = m_item->GetDescontoUnitario();
    // d is the full discount. d5 rounds the unit discount to five decimals, multiplies by the
    // quantity and rounds to five again. Example: quantity 3 and unit discount 0.333333 give d =
    // 0.999999 and d5 = 0.99999.
    const TKxDecimal d = quantidade * descontoUnitario;
    const TKxDecimal d5 = RoundDecimals(quantidade * RoundDecimals(descontoUnitario, 5), 5);

    TImpostoIPI* ipi = m_impostos->GetIPI();
    // IPI mode: 0 for anything that is not goods, 1 when the formula calculates IPI, 2 for
    // "outros" IPI, 3 otherwise.
    if (produtoServico != QLatin1String("P"))
        ipi->Modo = 0;
    else if (calcIpi)
        ipi->Modo = 1;
    else if (formula.TemSituacao && formula.OutrosIpi)
        ipi->Modo = 2;
    else
        ipi->Modo = 3;
    ipi->IpiEncargo = m_dados->Cadastros->IpiEncargo;
    ipi->Desconto = d5;
    // The ZFM flag is read from the buffer, where VerificaDescontoZfm may have just set it.
    if (m_gravaItem->LeBooleano(TItemPedidoNota::descZfm))
        ipi->Desconto += m_descontoIpi;
    // IPI per unit comes from the classification's exit or entry value. An import gets zero.
    if (m_tipoMovimento == QLatin1String("S"))
        ipi->IpiPorUnidade = classificacao.IpiEmValor;
    else if (m_tipoMovimento == QLatin1String("E"))
        ipi->IpiPorUnidade = classificacao.IpiEmValorEntrada;
    else
        ipi->IpiPorUnidade = impfat::kZero;
    if (calcIpi)
        ipi->Aliquota = GetEntradaSaida(classificacao.IpiSaida, classificacao.IpiEntrada);

    TImpostoICMS* icms = m_impostos->GetICMS();
    icms->PercReducao = m_classeIcmsInfo.Reducao;
    // The substitution rate is looked up under the party's commercial state, and "D" selects the
    // differential rows for use and consumption. It must come before GetModoICMS, which reads
    // AliqSubstituicao.
    icms->AliqSubstituicao = GetAliqSubstituicao(impfat::UFDe(m_dados->Comercial),
                                                 formula.UsoConsumo ? QStringLiteral("D") : QString());
    icms->Modo = GetModoICMS();
    icms->Consumo = m_item->GetFieldAsBoolean(TItemPedidoNota::consumo);
    icms->Desconto = formula.DescontoBaseIcms ? d5 : impfat::kZero;
    if (calcIcms || motivoDesIcms > 0)
        icms->Aliquota = m_classeIcmsInfo.Aliquota;
    icms->AliqDiferimento = m_classeIcmsInfo.Diferimento;
    // Simples documents carry the CSOSN as their CST. A class row that was found gives the origin
    // plus the class CST. Otherwise the item's current CST is kept.
    if (m_impostos->GetOptanteSimples())
        icms->Cst = QString::number(m_item->GetFieldAsInteger(TItemPedidoNota::Fk_CSOSN));
    else if (m_classeIcmsInfo.Encontrado)
        icms->Cst = m_origemMercadoria + m_classeIcmsInfo.Cst.trimmed();
    else
        icms->Cst = m_gravaItem->LeTexto(TItemPedidoNota::sitTributaria).trimmed();
    icms->IpiNaBase = formula.IpiBaseIcms;
    icms->BaseEmDobro = formula.BaseIcmsEmDobro;
    icms->PercBeneficiamento = m_item->GetFieldAsDecimal(TItemPedidoNota::DescBeneficiamento);
    icms->AplicaPartilha = GeraPartilha();

    TImpostoINSS* inss = m_impostos->GetINSS();
    inss->Aliquota = formula.AliqInss;
    inss->PercReducao = formula.ReducaoInss;

    TImpostoIRRF* irrf = m_impostos->GetIRRF();
    irrf->Aliquota = formula.AliqIrrf;
    irrf->Desconto = d;

    TImpostoISS* iss = m_impostos->GetISS();
    const bool issRetido = formula.IssRetido;
    if (produtoServico == QLatin1String("S")) {
        iss->Aliquota = issRetido && formula.AliqIss.IsZero() ? m_aliquotaIss : formula.AliqIss;
        iss->Desconto = d;
        iss->Deducao = m_item->GetFieldAsDecimal(TItemPedidoNota::VlrDeducaoIss);
    }
    iss->Retido = issRetido;

    // PIS, COFINS and CSLL are set only when there is no party or the party's person type is not
    // "E".
    if (!m_dados->Cadastros->TemCliFor || m_dados->Cadastros->TipoPessoa != QLatin1String("E")) {
        const bool deduzIcms = formula.DeduzIcmsBasePisCofins;
        TImpostoPIS* pis = m_impostos->GetPIS();
        pis->Aliquota = formula.Pis;
        pis->Desconto = d;
        pis->DeduzIcms = deduzIcms;
        TImpostoCOFINS* cofins = m_impostos->GetCOFINS();
        cofins->Aliquota = formula.Cofins;
        cofins->Desconto = d;
        cofins->DeduzIcms = deduzIcms;
        TImpostoCSLL* csll = m_impostos->GetCSLL();
        csll->Aliquota = formula.ContSocial;
        csll->Desconto = d;
    }

    // The import tax rate is always taken from the classification.
    m_impostos->GetII()->Aliquota = classificacao.ImpostoImport;
}

int TCalcImpostosFaturamento::GetModoICMS()
{
    const TCalcImpostosFormula& formula = *m_formula;
    const QString& produtoServico = m_produto->ProdutoServico;
    const bool icmsServico = produtoServico == QLatin1String("S") && formula.IcmsServico;
    // Items that are neither goods nor ICMS services get mode 0.
    if (produtoServico != QLatin1String("P") && !icmsServico)
        return 0;
    // A substitution party with a positive substitution rate takes mode 3 before any of the
    // formula's own settings is looked at.
    if (m_dados->Cadastros->TemCliFor && m_dados->Cadastros->CliForSubTributaria &&
        m_impostos->GetICMS()->AliqSubstituicao > impfat::kZero)
        return 3;
    if (!formula.TemSituacao)
        return 2;
    if (formula.CalcIcms)
        return 0;
    if (formula.OutrosIcms)
        return 1;
    if (formula.MotivoDesIcms <= 0)
        return 2;
    return 4;
}

// Sharing applies to exits only, for a company outside Simples, when the buyer is a final consumer
// or the formula marks use and consumption. The company's state must also differ from the delivery
// state; with no delivery address that state is empty, and it differs from any non-empty company
// state.
bool TCalcImpostosFaturamento::GeraPartilha()
{
    if (!DocumentoSaida() || !m_dados->Cadastros->TemEmpresa || m_dados->Cadastros->EmpresaSimples)
        return false;
    const bool desejada = m_dados->ConsumidorFinal || m_formula->UsoConsumo;
    return desejada && m_dados->Cadastros->UfEmpresa != impfat::UFDe(m_dados->Entrega);
}

// Loaded on first use from the item's fiscal classification and kept until Executa or
// PendenciaIcms resets the pointer for the next item.
const TCalcImpostosClassificacao& TCalcImpostosFaturamento::Classificacao() const
{
    if (!m_classificacao)
        m_classificacao =
            &m_contexto->Classificacao(m_item->GetFieldAsInteger(TItemPedidoNota::fk_clasFiscal), m_item);
    return *m_classificacao;
}

// The row chosen by the last GetAliqSubstituicao or GetMargemSubstituicao call. Any index outside
// the list, -1 included, gives the empty row.
const TCalcImpostosSubst& TCalcImpostosFaturamento::LinhaSubst() const
{
    const TCalcImpostosClassificacao& classificacao = Classificacao();
    if (m_linhaSubst < 0 || m_linhaSubst >= classificacao.Substituicao.size())
        return impfat::kSemLinha;
    return classificacao.Substituicao[m_linhaSubst];
}

// Takes the first row of the state marked SubTributaria whose differential flag suits the use: "D"
// wants differential rows and an empty use wants the others; any other use matches nothing.
// Example: RJ rows with differential 12 and normal 18, and an empty use, give 18. The chosen rate
// is also written to AliqSubst.
TKxDecimal TCalcImpostosFaturamento::GetAliqSubstituicao(const QString& uf, const QString& uso)
{
    const TCalcImpostosClassificacao& classificacao = Classificacao();
    const bool diferencial = uso == QLatin1String("D");
    m_linhaSubst = -1;
    for (int i = 0; i < classificacao.Substituicao.size(); ++i) {
        const TCalcImpostosSubst& linha = classificacao.Substituicao[i];
        if (linha.Uf != uf || !linha.SubTributaria)
            continue;
        if ((linha.DifAliquota && diferencial) || (!linha.DifAliquota && uso.isEmpty())) {
            m_linhaSubst = i;
            m_gravaItem->Decimal(TItemPedidoNota::AliqSubst, linha.AliqSubstituicao);
            return linha.AliqSubstituicao;
        }
    }
    return impfat::kZero;
}

// Each call resets the chosen row. "D" takes the differential row's margin. "M" and "V" take the
// first non-differential row, answering its margin or its value per unit. Without a row, "M" and
// "D" fall back to the classification's margin and "V" answers zero. Every hit also writes the
// column it answered.
TKxDecimal TCalcImpostosFaturamento::GetMargemSubstituicao(const QString& uf, QChar modo)
{
    const TCalcImpostosClassificacao& classificacao = Classificacao();
    // A fixed base comes only from a rule's own value: the classification's
    // margin is a percentage, never a value per unit.
    TKxDecimal resultado = modo == QLatin1Char('V') ? impfat::kZero : classificacao.MargemLucro;
    m_linhaSubst = -1;
    for (int i = 0; i < classificacao.Substituicao.size(); ++i) {
        const TCalcImpostosSubst& linha = classificacao.Substituicao[i];
        if (linha.Uf != uf || !linha.SubTributaria)
            continue;
        if (modo == QLatin1Char('D') && linha.DifAliquota) {
            m_linhaSubst = i;
            m_gravaItem->Decimal(TItemPedidoNota::MargemLucro, linha.MargemLucro);
            return linha.MargemLucro;
        }
        if (modo != QLatin1Char('D') && !linha.DifAliquota) {
            m_linhaSubst = i;
            if (modo == QLatin1Char('M')) {
                m_gravaItem->Decimal(TItemPedidoNota::MargemLucro, linha.MargemLucro);
                return linha.MargemLucro;
            }
            m_gravaItem->Decimal(TItemPedidoNota::VlrSubstCalc, linha.ValorSubstituicao);
            return linha.ValorSubstituicao;
        }
    }
    return resultado;
}

// The origin digit followed by the second and third characters of the trimmed situation. Example:
// origin "1" and situation "010" give "110".
QString TCalcImpostosFaturamento::SituacaoComOrigem(const QString& situacao) const
{
    return m_origemMercadoria + situacao.trimmed().mid(1, 2);
}

// The order of the steps matters. Substitution reads the IPI and ICMS values written in step 2,
// step 5 reads the substitution base, and the FCP step reads the destination's share written by
// the partilha.
void TCalcImpostosFaturamento::GravaImpostos()
{
    const TCalcImpostosFormula& formula = *m_formula;
    TCalcImpostosGravacao& item = *m_gravaItem;
    TCalcImpostosGravacao& linha = *m_gravaLinha;
    TImpostoICMS* icms = m_impostos->GetICMS();
    TImpostoIPI* ipi = m_impostos->GetIPI();
    TImpostoIRRF* irrf = m_impostos->GetIRRF();
    TImpostoISS* iss = m_impostos->GetISS();
    TImpostoINSS* inss = m_impostos->GetINSS();
    const bool empresaSimples = m_dados->Cadastros->TemEmpresa && m_dados->Cadastros->EmpresaSimples;

    // 1. rates
    item.Decimal(TItemPedidoNota::aliqIPI, ipi->Aliquota);
    // A Simples company gets a zero ICMS rate unless the CSOSN is 900.
    item.Decimal(TItemPedidoNota::aliqICMS,
                 empresaSimples && m_item->GetFieldAsInteger(TItemPedidoNota::Fk_CSOSN) != 900 ? impfat::kZero
                                                                                                 : icms->Aliquota);
    item.Decimal(TItemPedidoNota::aliqIR, irrf->Aliquota);
    item.Decimal(TItemPedidoNota::aliqISS, iss->Aliquota);
    item.Decimal(TItemPedidoNota::aliqINSS, inss->Aliquota);
    item.Decimal(TItemPedidoNota::aliqPIS, m_impostos->GetPIS()->Aliquota);
    item.Decimal(TItemPedidoNota::aliqCOFINS, m_impostos->GetCOFINS()->Aliquota);
    item.Decimal(TItemPedidoNota::aliqCSLL, m_impostos->GetCSLL()->Aliquota);
    item.Decimal(TItemPedidoNota::aliqRedICMS, icms->PercReducao);
    item.Decimal(TItemPedidoNota::AliqDif, icms->AliqDiferimento);

    // 2. bases and values
    linha.Moeda(TPedidoNotaImposto::vlrRepasseICMS, impfat::kZero);
    linha.Moeda(TPedidoNotaImposto::baseIR, irrf->GetBase());
    linha.Moeda(TPedidoNotaImposto::vlrIR, irrf->Valor);
    linha.Moeda(TPedidoNotaImposto::baseISS, iss->GetBase());
    // The ISS value goes to either the retained column or the normal column, and the other one is
    // zeroed.
    if (iss->Retido) {
        linha.Moeda(TPedidoNotaImposto::vlrISS, impfat::kZero);
        linha.Moeda(TPedidoNotaImposto::vlrIssRetido, iss->Valor);
    } else {
        linha.Moeda(TPedidoNotaImposto::vlrIssRetido, impfat::kZero);
        linha.Moeda(TPedidoNotaImposto::vlrISS, iss->Valor);
    }
    linha.Moeda(TPedidoNotaImposto::baseIPI, ipi->GetBase());
    linha.Moeda(TPedidoNotaImposto::vlrIPI, ipi->Valor);
    linha.Moeda(TPedidoNotaImposto::isentoIPI, ipi->ValorIsento);
    linha.Moeda(TPedidoNotaImposto::outrosIPI, ipi->ValorOutros);
    linha.Moeda(TPedidoNotaImposto::baseICMS, icms->GetBase());
    linha.Moeda(TPedidoNotaImposto::vlrICMS, icms->Valor);
    linha.Moeda(TPedidoNotaImposto::VlrIcmsDeson, icms->ValorDesonerado);
    linha.Moeda(TPedidoNotaImposto::VlrDif, icms->ValorDiferido);
    linha.Moeda(TPedidoNotaImposto::isentoICMS, icms->ValorIsento);
    linha.Moeda(TPedidoNotaImposto::outrosICMS, icms->ValorOutros);
    linha.Moeda(TPedidoNotaImposto::baseINSS, inss->GetBase());
    linha.Moeda(TPedidoNotaImposto::vlrINSS, inss->Valor);
    // The base of IPI on freight is the accessory expenses, but only when IPI on freight is
    // positive.
    linha.Moeda(TPedidoNotaImposto::baseIPIFrete,
                ipi->ValorIpiFrete > impfat::kZero ? m_impostos->GetDespesasAcessorias() : impfat::kZero);
    linha.Moeda(TPedidoNotaImposto::vlrIPIFrete, ipi->ValorIpiFrete);
    // Reduced base is the base plus the reduction, and is written only when there is a reduction.
    // Example: base 800 with reduction 200 gives 1000.
    linha.Moeda(TPedidoNotaImposto::baseRedICMS,
                icms->ValorReducao > impfat::kZero ? icms->GetBase() + icms->ValorReducao : impfat::kZero);
    linha.Moeda(TPedidoNotaImposto::vlrRedICMS, icms->ValorReducao);

    // 3. substitution, which ends choosing CFOP and CST
    if (m_dados->Cadastros->TemCliFor && m_dados->Cadastros->CliForSubTributaria)
        CalculaSubstituicao();
    else
        item.Texto(TItemPedidoNota::sitTributaria, SituacaoComOrigem(formula.SitTributaria));

    // 4.
    if (formula.TemSituacao && !formula.MotivoDesIcmsNulo)
        item.Inteiro(TItemPedidoNota::MotivoDesIcms, formula.MotivoDesIcms);
    else
        item.Nulo(TItemPedidoNota::MotivoDesIcms);

    // 5. substitution already retained earlier in the chain
    if (formula.TemSituacao && formula.IcmsStRet) {
        // Example: gross total 1000 at the class rate 12 gives 120 as the substitute's own ICMS.
        const TKxDecimal substituto = impfat::R2Milhar(
            impfat::Percentual(m_item->GetFieldAsDecimal(TItemPedidoNota::totalBruto), m_classeIcmsInfo.Aliquota));
        linha.Moeda(TPedidoNotaImposto::VlrIcmsSubstituto, substituto);
        // Read through the buffer, so this is the base CalculaSubstituicao just worked out, when
        // it ran, and not the row's older value.
        const TKxDecimal baseRetida = linha.LeDecimal(TPedidoNotaImposto::baseSubst);
        linha.Moeda(TPedidoNotaImposto::BaseIcmsStRet, baseRetida);
        // What was retained is the substitution on the retained base less the
        // substitute's own ICMS. The substitution value of the step before is
        // already net of the own ICMS, so it cannot serve: the own ICMS would
        // come off twice. Less than the own ICMS retained is nothing, never a
        // negative value the note could not carry.
        const TKxDecimal retido = impfat::R2Milhar(
            impfat::Percentual(baseRetida, item.LeDecimal(TItemPedidoNota::AliqSubst)));
        // Example: retained base 1400 at 18% gives 252, so 252 - 120 = 132 is retained. When the
        // percentage is smaller than the own ICMS, the retained value is 0.
        linha.Moeda(TPedidoNotaImposto::VlrIcmsStRet, std::max(retido - substituto, impfat::kZero));
        // The retained substitution replaces the current one: the current base and value are
        // zeroed, and pST becomes the substitution rate plus the FCP rate.
        linha.Moeda(TPedidoNotaImposto::baseSubst, impfat::kZero);
        linha.Moeda(TPedidoNotaImposto::vlrSubst, impfat::kZero);
        item.Decimal(TItemPedidoNota::pST,
                     item.LeDecimal(TItemPedidoNota::AliqSubst) + item.LeDecimal(TItemPedidoNota::AliqFcp));
    }

    // 6.
    linha.Texto(TPedidoNotaImposto::CodBenefUF, formula.CodBenefFiscal);

    // 7., 8.
    if (formula.GeraPartilhaIcms)
        CalculaPartilhaIcms();
    CalculaFcp();

    // 9.
    linha.Moeda(TPedidoNotaImposto::baseCOFINS, m_impostos->GetCOFINS()->GetBase());
    linha.Moeda(TPedidoNotaImposto::vlrCOFINS, m_impostos->GetCOFINS()->Valor);
    linha.Moeda(TPedidoNotaImposto::basePIS, m_impostos->GetPIS()->GetBase());
    linha.Moeda(TPedidoNotaImposto::vlrPIS, m_impostos->GetPIS()->Valor);
    linha.Moeda(TPedidoNotaImposto::baseCSLL, m_impostos->GetCSLL()->GetBase());
    linha.Moeda(TPedidoNotaImposto::vlrCSLL, m_impostos->GetCSLL()->Valor);

    // 10.
    item.Texto(TItemPedidoNota::Fk_CstPis, formula.SitTribPis);
    item.Texto(TItemPedidoNota::Fk_CstCofins, formula.SitTribCofins);
    QString cstIpi = formula.SitTribIpi.trimmed();
    if (cstIpi.isEmpty())
        cstIpi = Classificacao().SitTribIpiSaida;
    item.Texto(TItemPedidoNota::Fk_CstIPI, cstIpi);
}

// Works out the substitution base and value for a substitution party. The row of the party's
// commercial state decides whether it is a margin, a fixed value per unit or a rate differential.
// It ends by choosing the item's CFOP and CST.
void TCalcImpostosFaturamento::CalculaSubstituicao()
{
    const TCalcImpostosFormula& formula = *m_formula;
    TCalcImpostosGravacao& item = *m_gravaItem;
    TCalcImpostosGravacao& linha = *m_gravaLinha;
    TImpostoICMS* icms = m_impostos->GetICMS();
    const TCalcImpostosEndereco* comercial = m_dados->Comercial;
    const QString uf = impfat::UFDe(comercial);
    const QString& ufEmpresa = m_dados->Cadastros->UfEmpresa;
    const TKxDecimal acessorias = m_item->GetFieldAsDecimal(TItemPedidoNota::VlrFrete) +
                                  m_item->GetFieldAsDecimal(TItemPedidoNota::VlrSeguro) +
                                  m_item->GetFieldAsDecimal(TItemPedidoNota::VlrOutrasDesp);
    const TKxDecimal encargo = m_impostos->GetEncargoFinanceiro();
    // The IPI value as step 2 of GravaImpostos wrote it into the buffer.
    const TKxDecimal valorIpi = linha.LeDecimal(TPedidoNotaImposto::vlrIPI);
    const TKxDecimal totalBruto = m_item->GetFieldAsDecimal(TItemPedidoNota::totalBruto);
    const bool freteNaBase = m_impostos->GetFreteNaBase();

    // 1. base: margin, fixed value per unit, or the rate differential
    TKxDecimal base;
    TKxDecimal valorFixo;
    // Margin example: gross 1000, no discount, IPI 50, no freight in the base, no charge gives
    // 1050; a margin of 40 adds 420, for 1470. Each call to GetMargemSubstituicao sets the chosen
    // row and writes MargemLucro.
    if (!GetMargemSubstituicao(uf, QLatin1Char('M')).IsZero() && !formula.UsoConsumo) {
        base = totalBruto - icms->Desconto + valorIpi;
        if (freteNaBase)
            base += acessorias;
        base += encargo;
        const TKxDecimal margem = GetMargemSubstituicao(uf, QLatin1Char('M'));
        base += impfat::R2(impfat::Percentual(margem, base));
    } else if (!(valorFixo = GetMargemSubstituicao(uf, QLatin1Char('V'))).IsZero()) {
        base = valorFixo * m_item->GetFieldAsDecimal(TItemPedidoNota::quantidade) + acessorias + encargo;
        if (LinhaSubst().DifAliqComIpi)
            base += valorIpi;
    } else {
        // Called only to select the differential row, or none, and to write its margin. LinhaSubst
        // then reads the selected row.
        GetMargemSubstituicao(uf, QLatin1Char('D'));
        base = totalBruto - icms->Desconto;
        if (LinhaSubst().DifAliqComIpi)
            base += valorIpi;
        if (freteNaBase)
            base += acessorias;
        base += encargo;
    }
    // The row picked by the last call, or kSemLinha when none matched.
    const TCalcImpostosSubst& regra = LinhaSubst();

    // 2.
    const auto reduz = [&item, &regra](TKxDecimal& valor) {
        if (regra.Reducao > impfat::kZero) {
            valor -= impfat::Percentual(valor, regra.Reducao);
            item.Decimal(TItemPedidoNota::AliqRedSubst, regra.Reducao);
        }
    };
    base = impfat::R2(base);
    reduz(base);

    TKxDecimal valor;
    const TKxDecimal aliqSubst = icms->AliqSubstituicao;
    // Without a positive substitution rate, base and value are zero, and the own-operation columns
    // are not written.
    if (!(aliqSubst > impfat::kZero)) {
        base = impfat::kZero;
        valor = impfat::kZero;
    } else {
        // For differential rows the rate is the difference. Example: substitution 18 and ICMS 12
        // give 6.
        const TKxDecimal r = regra.DifAliquota ? aliqSubst - icms->Aliquota : aliqSubst;
        const TKxDecimal baseIcms = linha.LeDecimal(TPedidoNotaImposto::baseICMS);
        const TKxDecimal vlrIcms = linha.LeDecimal(TPedidoNotaImposto::vlrICMS);
        if (regra.DifAliquota && regra.DifContribuinte) {
            // 4. differential for a contributor
            if (comercial && !comercial->Ie.isEmpty()) {
                if (regra.Icms5291)
                    base -= vlrIcms;
                else if (uf != QLatin1String("RJ"))
                    base = baseIcms - vlrIcms;
                else
                    base = baseIcms;
            }
            reduz(base);
            // Grossed up by the substitution rate everywhere except RJ. Example: 1000 at 18 gives
            // 1219.51.
            if (uf != QLatin1String("RJ"))
                base = impfat::R2(impfat::PorDentro(base, aliqSubst));
            // The base restarts from the ICMS base. Example: 1000 grossed at 18 gives 1219.51, and
            // 6% of that gives 73.17.
            if (regra.DifContribComIcms) {
                base = baseIcms;
                reduz(base);
                base = impfat::R2(impfat::PorDentro(base, aliqSubst));
                valor = impfat::R2(impfat::Percentual(aliqSubst - icms->Aliquota, base));
            } else {
                // Example: 18% of 1219.51 is 219.51, less 120 of ICMS gives 99.51.
                valor = impfat::R2(impfat::Percentual(aliqSubst, base)) - vlrIcms;
            }
        } else {
            // 5.
            valor = impfat::R2(impfat::Percentual(base, r));
        }
        // 6.
        if (!regra.DifAliquota && !regra.CargaLiq)
            valor -= icms->ValorOpPropria + impfat::Percentual(r, encargo);
        if (valor < impfat::kZero)
            valor = impfat::kZero;
        valor = impfat::R2(valor);
        // The own-operation base and value both include the financial charge: the base adds the
        // charge, and the value adds the substitution rate's share of it.
        linha.Moeda(TPedidoNotaImposto::baseIcmsOpPropria, icms->BaseOpPropria + encargo);
        linha.Moeda(TPedidoNotaImposto::valorIcmsOpPropria,
                    impfat::Percentual(aliqSubst, encargo) + icms->ValorOpPropria);
    }
    linha.Moeda(TPedidoNotaImposto::baseSubst, base);
    linha.Moeda(TPedidoNotaImposto::vlrSubst, valor);

    // 7. CFOP and CST
    if (valor > impfat::kZero) {
        item.Texto(TItemPedidoNota::fk_cfop, uf != ufEmpresa ? formula.CfopForaSubst : formula.CfopEstSubst);
        item.Texto(TItemPedidoNota::sitTributaria, SituacaoComOrigem(formula.SitTributariaSubst));
    } else {
        item.Texto(TItemPedidoNota::sitTributaria, SituacaoComOrigem(formula.SitTributaria));
    }
}

QDate TCalcImpostosFaturamento::DataDaOperacao() const
{
    // The note's issue date; an order's (or a note not yet dated) its
    // creation date; else today, the day it is being billed.
    if (m_pedidoNota) {
        // Only notes carry an issue date. A null or invalid date falls through to the creation
        // date.
        if (qobject_cast<TNota*>(m_pedidoNota) && !m_pedidoNota->IsFieldNull(TNota::dataEmissao)) {
            const QDate emissao = m_pedidoNota->GetFieldAsDateTime(TNota::dataEmissao).date();
            if (emissao.isValid())
                return emissao;
        }
        if (!m_pedidoNota->IsFieldNull(TPedidoNota::dataGeracao)) {
            const QDate geracao = m_pedidoNota->GetFieldAsDateTime(TPedidoNota::dataGeracao).date();
            if (geracao.isValid())
                return geracao;
        }
    }
    return QDate::currentDate();
}

void TCalcImpostosFaturamento::CalculaPartilhaIcms()
{
    // Entry documents get neither internal rate nor sharing.
    if (!DocumentoSaida())
        return;
    const TCalcImpostosFormula& formula = *m_formula;
    TCalcImpostosGravacao& item = *m_gravaItem;
    TCalcImpostosGravacao& linha = *m_gravaLinha;
    const TCalcImpostosEndereco* entrega = m_dados->Entrega;
    const QString destino = impfat::UFDe(entrega);
    const QString& ufEmpresa = m_dados->Cadastros->UfEmpresa;
    const TCalcImpostosClassificacao& classificacao = Classificacao();
    const TCalcImpostosClasseIcms* classe = m_contexto->ClasseIcms(formula.FkClasseIcms);
    // The rate row the class resolution took for this item, if any.
    const TCalcImpostosClasseAliq* linhaAliq =
        classe && m_pkAliqFormula > 0 ? classe->AliquotaPorChave(m_pkAliqFormula) : nullptr;

    // 1. the destination's internal rate and the share of the poverty fund
    TKxDecimal aliqInterna;
    // The delivery state's internal rate is used when the address has a municipality and a state.
    // The rate row's own internal rate replaces it when positive.
    if (entrega && entrega->TemMunicipio && entrega->TemEstado)
        aliqInterna = entrega->AliqInternaEstado;
    if (linhaAliq && linhaAliq->AliqInternaIcms > impfat::kZero)
        aliqInterna = linhaAliq->AliqInternaIcms;
    item.Decimal(TItemPedidoNota::AliqInternaIcms, aliqInterna);
    // Read back after writing so the steps below work at the scale the column stores.
    aliqInterna = item.LeDecimal(TItemPedidoNota::AliqInternaIcms);
    // The destination's FCP share percentage, or zero when the classification has no FCP for that
    // state.
    const TCalcImpostosFcp* fcp = classificacao.FcpDe(destino);
    const TKxDecimal p = fcp ? fcp->PercRedPartilha : impfat::kZero;

    // 2.
    if (destino.isEmpty() || destino == ufEmpresa || !m_impostos->GetICMS()->AplicaPartilha)
        return;
    const bool conv52 = formula.Conv522017;
    const bool conv93 = formula.Conv932015;
    const TKxDecimal vlrIcms = linha.LeDecimal(TPedidoNotaImposto::vlrICMS);
    TKxDecimal c = aliqInterna.Abs();
    // The item's ICMS base, or, when that is zero, the gross total plus freight, insurance and
    // other expenses.
    TKxDecimal b = linha.LeDecimal(TPedidoNotaImposto::baseICMS);
    if (b.IsZero())
        b = m_item->GetFieldAsDecimal(TItemPedidoNota::totalBruto) +
            m_item->GetFieldAsDecimal(TItemPedidoNota::VlrFrete) +
            m_item->GetFieldAsDecimal(TItemPedidoNota::VlrSeguro) +
            m_item->GetFieldAsDecimal(TItemPedidoNota::VlrOutrasDesp);
    // Under either agreement the base is the value net of its ICMS, grossed up by the internal
    // rate. Example: 1000 - 120 = 880, and 880 × 100 / 82 = 1073.17.
    if (conv52 || conv93)
        b = impfat::R2(impfat::PorDentro(b - vlrIcms, aliqInterna));
    // With an FCP share, the base becomes the internal rate's share less the ICMS. Example: 18% of
    // 1000 - 120 = 60.
    if (p > impfat::kZero)
        b = impfat::Percentual(aliqInterna, b) - vlrIcms;
    // Example: internal 18 less the row's rate of 12 leaves 6 as the sharing rate.
    if (conv93 && linhaAliq)
        c = c - linhaAliq->AliqIcms;
    item.Decimal(TItemPedidoNota::AliqPartilhaIcms, c);
    linha.Moeda(TPedidoNotaImposto::VlrBaseIcmsDest, b);
    const TKxDecimal icmsDestino = impfat::R2Milhar(impfat::Percentual(c, b));
    linha.Moeda(TPedidoNotaImposto::VlrIcmsDest, icmsDestino);

    // Under the 93 agreement the whole destination ICMS is shared; otherwise the own ICMS is taken
    // off first. With an FCP share, the shared value is the share's percentage of the base.
    TKxDecimal v = conv93 ? icmsDestino : icmsDestino - vlrIcms;
    if (p > impfat::kZero)
        v = impfat::R2(impfat::Percentual(p, b));
    // With no own ICMS, the class's origin and destination exception for the CST's first character
    // gives the destination rate. Without an exception, the destination's rate row is used. Either
    // rate's share of the base comes off the destination ICMS.
    if (vlrIcms.IsZero() && classe) {
        const QString cst = item.LeTexto(TItemPedidoNota::sitTributaria).trimmed().left(1);
        if (const TCalcImpostosClasseOrigDest* excessao = classe->Excessao(ufEmpresa, destino, cst))
            v = icmsDestino - impfat::Percentual(b, excessao->AliqDestino);
        else if (const TCalcImpostosClasseAliq* aliquota = classe->AliquotaDaUF(destino))
            v = icmsDestino - impfat::Percentual(b, aliquota->AliqIcms);
    }
    // A negative result becomes 0.
    v = std::max(impfat::R2Milhar(v), impfat::kZero);
    // The destination's share follows the date of the operation; the
    // company's preference only where the date gives none (before 2016).
    const TKxDecimal percPartilha =
        PercPartilhaDestinoPelaData(DataDaOperacao()).value_or(m_dados->Cadastros->PercPartilha);
    // The origin gets the remainder, so the two shares always add up to v. Example: v 60 at 80%
    // gives 48 to the destination and 12 to the origin.
    const TKxDecimal destinoValor = impfat::R2Milhar(impfat::Percentual(percPartilha, v));
    // The percentage goes with the values it split, so the NF-e states the
    // share this row was worked out with whatever the preference says later.
    linha.Decimal(TPedidoNotaImposto::PercPartilha, percPartilha);
    linha.Moeda(TPedidoNotaImposto::VlrPartilhaDest, destinoValor);
    linha.Moeda(TPedidoNotaImposto::VlrPartilhaOrig, v - destinoValor);
}

void TCalcImpostosFaturamento::CalculaFcp()
{
    const TCalcImpostosFormula& formula = *m_formula;
    TCalcImpostosGravacao& item = *m_gravaItem;
    TCalcImpostosGravacao& linha = *m_gravaLinha;
    const TCalcImpostosClassificacao& classificacao = Classificacao();

    // 1.
    if (DocumentoSaida()) {
        // Exits take the FCP rate of the delivery state when the classification has one. Otherwise
        // the rate stays as the buffer or the row holds it.
        if (const TCalcImpostosFcp* fcp = classificacao.FcpDe(impfat::UFDe(m_dados->Entrega)))
            item.Decimal(TItemPedidoNota::AliqFcp, fcp->Aliq);
    }
    // 2.
    const int csosn = m_item->GetFieldAsInteger(TItemPedidoNota::Fk_CSOSN);
    // The CSOSN when it is non-zero, or else the CST without its origin digit. Example: "060"
    // gives "60".
    const QString cst = csosn != 0 ? QString::number(csosn) : item.LeTexto(TItemPedidoNota::sitTributaria).trimmed().mid(1, 2);
    const auto cstEm = [&cst](std::initializer_list<const char*> lista) {
        for (const char* codigo : lista) {
            if (cst == QLatin1String(codigo))
                return true;
        }
        return false;
    };
    // 3.
    if (linha.LeDecimal(TPedidoNotaImposto::VlrPartilhaDest).IsZero() &&
        cstEm({"101", "102", "103", "300", "400", "50", "40", "41"}))
        return;
    // 4.
    const TKxDecimal aliqFcp = item.LeDecimal(TItemPedidoNota::AliqFcp);
    TKxDecimal b = linha.LeDecimal(TPedidoNotaImposto::baseICMS);
    if (b.IsZero())
        b = m_item->GetFieldAsDecimal(TItemPedidoNota::totalBruto) +
            m_item->GetFieldAsDecimal(TItemPedidoNota::VlrFrete) +
            m_item->GetFieldAsDecimal(TItemPedidoNota::VlrSeguro) +
            m_item->GetFieldAsDecimal(TItemPedidoNota::VlrOutrasDesp);
    // Example: 2% of 1000 gives 20.
    TKxDecimal fundo = impfat::R2Milhar(impfat::Percentual(aliqFcp, b));
    // The substitution funds start from the values the buffer or the row already holds. Types not
    // listed below keep them as they are.
    TKxDecimal fundoSt = linha.LeDecimal(TPedidoNotaImposto::VlrFundoPobrezaSt);
    TKxDecimal fundoSta = linha.LeDecimal(TPedidoNotaImposto::VlrFundoPobrezaSta);
    // 5.
    const TKxDecimal baseSubst = linha.LeDecimal(TPedidoNotaImposto::baseSubst);
    // Type 1 takes the fund on the substitution base, type 2 takes that less the own fund, and
    // type 3 takes it and zeroes the own fund. Example: 2% of 1400 = 28, which under type 2 gives
    // 28 - 20 = 8. A negative result becomes 0.
    if (baseSubst > impfat::kZero) {
        const QString tipo = formula.TipoCalcFcp.trimmed();
        const TKxDecimal sobreSubst = impfat::R2Milhar(impfat::Percentual(aliqFcp, baseSubst));
        if (tipo == QLatin1String("1")) {
            fundoSt = sobreSubst;
        } else if (tipo == QLatin1String("2")) {
            fundoSt = sobreSubst - fundo;
        } else if (tipo == QLatin1String("3")) {
            fundoSt = sobreSubst;
            fundo = impfat::kZero;
        }
        if (fundoSt < impfat::kZero)
            fundoSt = impfat::kZero;
    }
    // 6.
    if (cstEm({"201", "202", "900", "30"}))
        fundo = impfat::kZero;
    // 7.
    if (cstEm({"60", "500"})) {
        // CSTs 60 and 500 take only the fund on the retained substitution base. An interstate sale
        // (IdDest 2) to a final consumer who is not a contributor takes the own fund on the base
        // instead.
        fundoSta = impfat::R2Milhar(impfat::Percentual(aliqFcp, linha.LeDecimal(TPedidoNotaImposto::BaseIcmsStRet)));
        fundoSt = impfat::kZero;
        fundo = impfat::kZero;
        if (m_dados->ConsumidorFinal && m_dados->IdDest == 2 && !m_contexto->Contribuinte(m_dados->CliFor)) {
            fundo = impfat::R2Milhar(impfat::Percentual(aliqFcp, b));
            fundoSta = impfat::kZero;
        }
    }
    // The three fund columns are always written together once the CST check has passed.
    linha.Moeda(TPedidoNotaImposto::VlrFundoPobreza, fundo);
    linha.Moeda(TPedidoNotaImposto::VlrFundoPobrezaSt, fundoSt);
    linha.Moeda(TPedidoNotaImposto::VlrFundoPobrezaSta, fundoSta);
}

// Registers a factory that builds this calculator for each item. The factory's decimal becomes the
// IPI discount added for ZFM items.
void InstalaCalculoImpostos()
{
    TCalculoImpostosItem::InstalaFabrica([](TItemPedidoNota* item, const TKxDecimal& descontoZfm) {
        return std::make_unique<TCalcImpostosFaturamento>(item, descontoZfm);
    });
}
