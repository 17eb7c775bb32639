/*
 * Prints cheques and records the printed ones. Executa picks the copy path or Imprime, which loops
 * over: getting a first number (from the issuing screen or a prompt), loading the account's
 * layout, printing through a text printer, a serial cheque printer or a page printer, and asking
 * Confirma whether to save, repeat or stop. Cheques waiting to print are kept as properties
 * "Cheques.n.field" in Params(). m_qtd counts them and m_posicao is a cursor, and CarregaCheque
 * copies one entry into the public fields that every printer reads. Screen, printer and prompt
 * calls go through replaceable function members set in the constructor.
 */
#include "printcheque.h"

#include "chequeimpressao.h"
#include "impressoracheque.h"
#include "manchequeconfirma.h"
#include "posicionadorcheque.h"

#include "fincheque.h"

#include "finpreferencia.h"

#include "empresa.h"
#include "grxmlprop.h"
#include "grxmlreader.h"
#include "grxmlreportreader.h"
#include "kxconnection.h"
#include "kxdateutils.h"
#include "kxexception.h"
#include "kxinputboxtext.h"
#include "kxmessagesink.h"
#include "kxnumberutils.h"
#include "kxprintertext.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

namespace printcheque {

// Converts UTF-8 literals, so the accented messages keep their characters.
QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

// Days since 30/12/1899, as the queue keeps dates.
double DiasDe(const QDate& data)
{
    // An invalid date is stored as 0, which DataDe reads back as an invalid date; 31/12/1899 gives
    // 1.
    return data.isValid() ? double(QDate(1899, 12, 30).daysTo(data)) : 0.0;
}

QDate DataDe(double dias)
{
    // The fractional part of a stored day count is dropped by the qint64 conversion.
    return dias == 0 ? QDate() : QDate(1899, 12, 30).addDays(qint64(dias));
}

// Accepts a comma as decimal separator ("12,50" → 12.50); text that does not parse yields zero
// with four decimal places.
TKxDecimal Decimal(const QString& texto)
{
    TKxDecimal valor;
    QString t = texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!TKxDecimal::TryParse(t, &valor))
        return TKxDecimal(0, 4);
    return valor;
}

// Empty or non-numeric text yields 0, which callers treat as "no value".
qint64 Inteiro(const QString& texto)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

// Follows session → company → commercial preference; any missing link or an EKxError gives false,
// and only the exact text "1" after trimming turns printing off.
bool IgnoraImpressaoDaEmpresa()
{
    try {
        TSession* sessao = RunTimeSession() ? RunTimeSession()->GetSession() : nullptr;
        TEmpresa* empresa = sessao ? sessao->GetEmpresa() : nullptr;
        TPrefComercial* pref = empresa ? empresa->GetPrefComercial() : nullptr;
        return pref && pref->GetFieldAsString(TPrefComercial::IgnorarImpressaoCheques).trimmed() ==
                           QLatin1String("1");
    } catch (const EKxError&) {
        return false;
    }
}

// Default grid positions, used whenever a layout has no macro for a field. Estado and Municipio
// share a position; SetMunicipio clears Estado when a municipality is given, so only one of them
// prints there.
const struct {
    const char* nome;
    // Line, column and width, in the order CarregaLayout assigns from a macro; width is nonzero
    // only for the two amount-in-words lines.
    TCampoCheque padrao;
} kCamposPadrao[] = {
    {"Valor", {3, 54, 0}},          {"Extenso1aLinha", {6, 6, 52}}, {"Extenso2aLinha", {8, 2, 57}},
    {"Favorecido", {10, 2, 0}},     {"Estado", {12, 27, 0}},        {"Municipio", {12, 27, 0}},
    {"Dia", {12, 42, 0}},           {"Mes", {12, 47, 0}},           {"Ano", {12, 61, 0}},
};

} // namespace printcheque

// Loads the company's ignore-printing flag and the "CP" preference, fills the default field
// positions, and installs the default hooks.
TPrintCheque::TPrintCheque()
    : m_cheque(std::make_unique<TFinCheque>()), m_impressora(std::make_unique<TKxPrinterText>())
{
    IgnorarImpressao = printcheque::IgnoraImpressaoDaEmpresa();
    try {
        TfinPreferencia preferencia;
        // A non-positive result means no preference was loaded, and CopiaInfoComple keeps its
        // initial value.
        if (preferencia.CarregaPreferencia(QStringLiteral("CP")) > 0)
            CopiaInfoComple = preferencia.ChequeCopiaInfoComple();
    } catch (const EKxError&) {
        CopiaInfoComple = false;
    }
    for (const auto& c : printcheque::kCamposPadrao)
        Campos.insert(QString::fromLatin1(c.nome), c.padrao);
    MostraTela = [](TPrintCheque& processo) { return TChequeImpressao::Executa(processo); };
    CriaImpressoraCheque = [] { return TImpressoraCheque::Instalada(); };
    // The lambda reads the printer location and ArquivoPdf when it is called, so the printer
    // chosen later in Imprime or ImprimeCopia is the one used.
    CriaPosicionador = [this] { return TPosicionadorCheque::Impressora(m_impressora->Local, ArquivoPdf); };
    PedeNumero = [](const QString& proposta) {
        return InputBoxText(printcheque::U("Impressão de Cheque"),
                            printcheque::U("Informe o número do primeiro cheque a ser Impresso"), proposta);
    };
    // The returned code drives Imprime: 0 saves the printed cheques, 1 prints again, anything else
    // stops.
    Confirma = [](TPrintCheque& processo) {
        return TmanChequeConfirma::Executa(processo.Params(), processo.QtdCheques(), processo.Owner);
    };
}

TPrintCheque::~TPrintCheque() = default;

bool TPrintCheque::Executa()
{
    return Copia ? ImprimeCopia() : Imprime();
}

void TPrintCheque::CarregaLayout()
{
    using namespace printcheque;
    // Without an account there is no bank register to read the layout from, so loading stops with
    // an error.
    if (ContaCorrente == 0)
        throw EKxError(U("-Conta bancária não definida para carregar\r\nlayout de impressão de cheques do banco "
                         "correspondente !"));
    // Both keys are cast to the same text type before the join compares them; only the first row
    // is used.
    const auto linhas = kxsql::Select(TKxConnection::GetDefault(),
                                      QStringLiteral("SELECT L.DATA FROM ALLCONTACORRENTE B "
                                                     "INNER JOIN GRLAYOUT L ON (CAST(L.PK_LAYOUT AS VARCHAR(38)) = "
                                                     "CAST(B.FK_LAYOUT AS VARCHAR(38))) "
                                                     "WHERE B.PK_CONTACORRENTE = :C"),
                                      {{QStringLiteral("C"), ContaCorrente}});
    if (linhas.isEmpty())
        throw EKxError(U("-Layout do Cheque não está definido para o Banco %1. Verifique!").arg(Banco));
    // Every layout value is reset to its default first, so a layout loaded for another account
    // does not carry over when this one is empty or lacks a value.
    Campos.clear();
    for (const auto& c : kCamposPadrao)
        Campos.insert(QString::fromLatin1(c.nome), c.padrao);
    QtdChequesPorPagina = 1;
    GridLines = 19;
    GridColumn = 80;
    AlturaCheque = 19;
    LarguraCheque = 70;
    QtdLinhasMargem = 0;
    TypePrinter.clear();
    PortaCheque.clear();
    ModeloImpressora = 0;
    const QString texto = kxsql::Text(linhas[0][0]);
    // An empty layout text leaves all the defaults in place and makes Matricial false.
    if (!texto.trimmed().isEmpty()) {
        TGRXMLReader leitor;
        leitor.SetActive(true);
        leitor.SetXMLText(texto);
        const TGRXMLReportReader layout(&leitor);
        // A size stored as 0 (an empty field of the register) keeps its default.
        const auto tamanho = [&layout](const char* caminho, double& valor) {
            const auto lido = layout.Numero(QString::fromLatin1(caminho));
            if (lido && *lido > 0)
                valor = *lido;
        };
        TypePrinter = layout.Texto(QStringLiteral("TypePrinter")).value_or(QString()).trimmed();
        double qtd = 1;
        tamanho("qtdChequesPorPagina", qtd);
        // A count is truncated and kept at least 1, e.g. 2.7 → 2 and 0 → 1.
        QtdChequesPorPagina = qMax(1, int(qtd));
        tamanho("Page.Grid.Lines", GridLines);
        tamanho("Page.Grid.Column", GridColumn);
        tamanho("AlturaCheque", AlturaCheque);
        tamanho("LarguraCheque", LarguraCheque);
        // Unlike the sizes, a margin of 0 is kept; a negative margin becomes 0.
        QtdLinhasMargem = qMax(0.0, layout.Numero(QStringLiteral("qtdLinhasMargem")).value_or(0));
        PortaCheque = layout.Texto(QStringLiteral("PortaCheque")).value_or(QString()).trimmed();
        ModeloImpressora = int(layout.Numero(QStringLiteral("ModeloImpressora")).value_or(0));
        // Macros are only looked up for the field names already in Campos, so other macros in the
        // layout are ignored.
        for (auto it = Campos.begin(); it != Campos.end(); ++it) {
            const auto macro = layout.Macro(it.key());
            if (macro)
                it.value() = {macro->Linha, macro->Coluna, macro->Colunas};
        }
    }
    // Only a TypePrinter of exactly "M" (after trimming, case-sensitive) selects the text printer.
    Matricial = TypePrinter == QLatin1String("M");
}

void TPrintCheque::SetMunicipio(const QString& municipio)
{
    Municipio = municipio;
    if (!municipio.trimmed().isEmpty())
        Estado.clear();
}

void TPrintCheque::PreparaTextos()
{
    Dia = DataEmissao.isValid() ? DataEmissao.day() : 0;
    Ano = DataEmissao.isValid() ? DataEmissao.year() : 0;
    NomeMes = DataEmissao.isValid() ? MonthName(DataEmissao.month()).toUpper() : QString();
    const QString extenso = ValorExtenso(true, Valor.ToDouble()).trimmed();
    const int s1 = int(Campos.value(QStringLiteral("Extenso1aLinha")).Colunas);
    const int s2 = int(Campos.value(QStringLiteral("Extenso2aLinha")).Colunas);
    // n is halved because each '*' becomes two characters; words longer than both lines give no
    // padding.
    const int n = qMax(0, (s1 + s2 - int(extenso.size())) / 2);
    QString texto = QLatin1Char('(') + extenso + QLatin1Char(')') + QString(n, QLatin1Char('*'));
    texto.replace(QLatin1Char('*'), QStringLiteral(" *"));
    Linha1Extenso = texto.left(qMax(0, s1));
    Linha2Extenso = texto.mid(qMax(0, s1), qMax(0, s2));
}

// E.g. Chave(2, "Valor") → "Cheques.2.Valor".
QString TPrintCheque::Chave(int n, const char* campo) const
{
    return QStringLiteral("Cheques.%1.%2").arg(n).arg(QString::fromLatin1(campo));
}

// Only the counters are reset; old properties stay in Params() and are overwritten by ForceProp as
// new entries are added from index 0.
void TPrintCheque::LimpaCheques()
{
    m_qtd = 0;
    m_posicao = -1;
}

// Appends the current fields as entry m_qtd, not yet printed; the date is stored as a day count
// and the amount as a float.
void TPrintCheque::AdicionaCheque()
{
    using namespace printcheque;
    const int n = m_qtd;
    TGRXMLReader* p = Params();
    p->ForceProp(Chave(n, "Valor"))->SetTypedValue(QStringLiteral("Float"), Valor.ToDouble());
    p->ForceProp(Chave(n, "Favorecido"))->SetTypedValue(QStringLiteral("String"), Favorecido);
    p->ForceProp(Chave(n, "Descricao"))->SetTypedValue(QStringLiteral("String"), Descricao);
    p->ForceProp(Chave(n, "DataEmissao"))->SetTypedValue(QStringLiteral("Float"), DiasDe(DataEmissao));
    p->ForceProp(Chave(n, "Estado"))->SetTypedValue(QStringLiteral("String"), Estado);
    p->ForceProp(Chave(n, "Municipio"))->SetTypedValue(QStringLiteral("String"), Municipio);
    p->ForceProp(Chave(n, "NumCheque"))->SetTypedValue(QStringLiteral("String"), NumCheque);
    p->ForceProp(Chave(n, "Banco"))->SetTypedValue(QStringLiteral("String"), Banco);
    p->ForceProp(Chave(n, "PK_ContaCorrente"))->SetTypedValue(QStringLiteral("Integer"), ContaCorrente);
    p->ForceProp(Chave(n, "TipoFavorecido"))->SetTypedValue(QStringLiteral("String"), TipoFavorecido);
    p->ForceProp(Chave(n, "Fk_CPagDocBaixaList"))->SetTypedValue(QStringLiteral("String"), Baixas);
    p->ForceProp(Chave(n, "Fk_Indice"))->SetTypedValue(QStringLiteral("String"), Indice);
    p->ForceProp(Chave(n, "Pk_cliFor"))->SetTypedValue(QStringLiteral("Integer"), CliFor);
    p->ForceProp(Chave(n, "PK_CPag"))->SetTypedValue(QStringLiteral("Integer"), CPag);
    p->ForceProp(Chave(n, "PK_Cheque"))->SetTypedValue(QStringLiteral("Integer"), PkCheque);
    p->ForceProp(Chave(n, "Impresso"))->SetTypedValue(QStringLiteral("Boolean"), false);
    ++m_qtd;
}

// The reverse of AdicionaCheque: a missing property reads as empty, giving 0, an empty string or
// an invalid date.
void TPrintCheque::CarregaCheque(int n)
{
    using namespace printcheque;
    TGRXMLReader* p = Params();
    const auto texto = [&](const char* campo) {
        TGRXMLProp* prop = p->FindProp(Chave(n, campo));
        return prop ? prop->Value() : QString();
    };
    Valor = Decimal(texto("Valor"));
    Favorecido = texto("Favorecido");
    double dias = 0;
    DataEmissao = TGRXMLProp::TextToFloat(texto("DataEmissao"), &dias) ? DataDe(dias) : QDate();
    Estado = texto("Estado");
    Municipio = texto("Municipio");
    NumCheque = texto("NumCheque");
    Banco = texto("Banco");
    ContaCorrente = Inteiro(texto("PK_ContaCorrente"));
    TipoFavorecido = texto("TipoFavorecido");
    Baixas = texto("Fk_CPagDocBaixaList");
    Indice = texto("Fk_Indice");
    CliFor = Inteiro(texto("Pk_cliFor"));
    CPag = Inteiro(texto("PK_CPag"));
    PkCheque = Inteiro(texto("PK_Cheque"));
    Impresso = ImpressoNaFila(n);
}

// Works like an end-of-data test: with m_qtd 2 the calls load entries 0 and 1 and return false,
// then return true with the fields still holding entry 1.
bool TPrintCheque::Proximo()
{
    ++m_posicao;
    if (m_posicao < m_qtd)
        CarregaCheque(m_posicao);
    return m_posicao >= m_qtd;
}

// A missing or unreadable flag counts as not printed.
bool TPrintCheque::ImpressoNaFila(int n) const
{
    TGRXMLProp* prop = Params()->FindProp(Chave(n, "Impresso"));
    bool valor = false;
    return prop && TGRXMLProp::TextToBool(prop->Value(), &valor) && valor;
}

// Copies never change the queue; with no queue only the field is set.
void TPrintCheque::SetImpresso(int n, bool impresso)
{
    if (Copia)
        return;
    if (m_qtd > 0)
        Params()->ForceProp(Chave(n, "Impresso"))->SetTypedValue(QStringLiteral("Boolean"), impresso);
    Impresso = impresso;
}

// NumCheque is read back from the property, so it holds the text as stored rather than the
// argument.
void TPrintCheque::SetNumCheque(int n, const QString& numero)
{
    if (Copia)
        return;
    if (m_qtd == 0) {
        NumCheque = numero;
        return;
    }
    TGRXMLProp* prop = Params()->ForceProp(Chave(n, "NumCheque"));
    prop->SetTypedValue(QStringLiteral("String"), numero);
    NumCheque = prop->Value();
}

// The key is only written to the queue while the cursor is on a valid entry; GravaCheques sets
// m_posicao before calling this.
void TPrintCheque::SetPkCheque(qint64 chave)
{
    PkCheque = chave;
    if (m_posicao >= 0 && m_posicao < m_qtd)
        Params()->ForceProp(Chave(m_posicao, "PK_Cheque"))->SetTypedValue(QStringLiteral("Integer"), chave);
}

qint64 TPrintCheque::ProximoCheque(qint64 conta)
{
    return m_cheque->ProximoCheque(conta);
}

// Gives the entry the pending number and advances it: "000123" → number "000123", next "124"
// (leading zeros are lost). A non-numeric ProximoNumero gives next "1".
void TPrintCheque::MarcaImpresso(int n)
{
    if (Copia)
        return;
    SetImpresso(n, true);
    SetNumCheque(n, ProximoNumero);
    ProximoNumero = QString::number(printcheque::Inteiro(ProximoNumero) + 1);
}

// An invalid date prints day "00" and year "0000"; the amount is shown in parentheses.
QVector<QPair<QString, QString>> TPrintCheque::TextosCampos()
{
    PreparaTextos();
    return {{QStringLiteral("Valor"), QLatin1Char('(') +
                                          FormatByMask(QStringLiteral("###,###,##0.00"), Valor.ToDouble()) +
                                          QLatin1Char(')')},
            {QStringLiteral("Extenso1aLinha"), Linha1Extenso},
            {QStringLiteral("Extenso2aLinha"), Linha2Extenso},
            {QStringLiteral("Favorecido"), Favorecido},
            {QStringLiteral("Estado"), Estado},
            {QStringLiteral("Municipio"), Municipio},
            {QStringLiteral("Dia"), QStringLiteral("%1").arg(Dia, 2, 10, QLatin1Char('0'))},
            {QStringLiteral("Mes"), NomeMes.trimmed()},
            {QStringLiteral("Ano"), QStringLiteral("%1").arg(Ano, 4, 10, QLatin1Char('0'))}};
}

// Layout lines are 1-based and the printer's rows 0-based, hence the − 1; a column below 1 is
// moved to 1.
void TPrintCheque::EscreveCampos(int deslocamento)
{
    for (const auto& campo : TextosCampos()) {
        const TCampoCheque c = Campos.value(campo.first);
        m_impressora->Escreve(int(c.Linha) + deslocamento - 1, qMax(1, int(c.Coluna)), campo.second, {});
    }
}

// With a queue it prints every entry not yet printed (all of them for a copy); without one it
// prints the current fields as entry 0. Grid cells come from the cheque size, e.g. 19 cm / 19
// lines = 1 cm per line and 70 cm / 80 columns = 0.875 cm per column; the page holds porFolha
// cheques stacked vertically.
bool TPrintCheque::ImprimePagina()
{
    const bool fila = m_qtd > 0;
    const int porFolha = fila ? qMax(1, QtdChequesPorPagina) : 1;
    QVector<int> cheques;
    if (fila) {
        for (int n = 0; n < m_qtd; ++n)
            if (Copia || !ImpressoNaFila(n))
                cheques << n;
    } else {
        cheques << 0;
    }
    const double alturaLinha = AlturaCheque / GridLines;
    const double larguraColuna = LarguraCheque / GridColumn;
    std::unique_ptr<TPosicionadorCheque> saida = CriaPosicionador();
    if (!saida->Inicia(QSizeF(LarguraCheque, AlturaCheque * porFolha))) {
        Mensagem(printcheque::U("Não foi possível iniciar a impressão dos cheques em \"") + m_impressora->Local +
                 QStringLiteral("\"."));
        return false;
    }
    double deslocamento = 0;
    int naFolha = 0;
    for (int i = 0; i < cheques.size(); ++i) {
        if (fila)
            CarregaCheque(cheques[i]);
        for (const auto& campo : TextosCampos()) {
            const TCampoCheque c = Campos.value(campo.first);
            saida->Texto((c.Coluna - 1) * larguraColuna, (c.Linha + QtdLinhasMargem - 1) * alturaLinha + deslocamento,
                         campo.second);
        }
        // For a copy MarcaImpresso returns at once, so neither the flag nor the number changes.
        MarcaImpresso(cheques[i]);
        const double topo = deslocamento;
        deslocamento += AlturaCheque;
        if (Copia && CopiaInfoComple)
            ImprimeCopiaPagina(*saida, topo, alturaLinha);
        // A new page is only started between sheets, never after the last cheque.
        if (++naFolha >= porFolha) {
            naFolha = 0;
            deslocamento = 0;
            if (i + 1 < cheques.size())
                saida->NovaPagina();
        }
    }
    saida->Termina();
    return true;
}

// Draws the copy's details and control block below the Ano line of the cheque that starts at topo,
// in centimetres, with the titles paid by the cheque listed in between.
void TPrintCheque::ImprimeCopiaPagina(TPosicionadorCheque& saida, double topo, double alturaLinha)
{
    const double r = topo + (Campos.value(QStringLiteral("Ano")).Linha + QtdLinhasMargem - 1) * alturaLinha;
    // The font size is saved so that each size change in the block can be undone before the next
    // cheque's fields.
    const int fonteAnterior = saida.TamanhoFonteAtual();
    saida.TamanhoFonte(8);
    const auto banco = kxsql::Select(TKxConnection::GetDefault(),
                                     QStringLiteral("SELECT NOME FROM VIEWALLBANCOS WHERE PK_BANCOS = :B"),
                                     {{QStringLiteral("B"), Banco}});
    const QString nomeBanco = banco.isEmpty() ? QString() : kxsql::Text(banco[0][0]).trimmed();
    saida.Linha(2, r + 0.5, 20, r + 0.5);
    saida.Texto(2, r + 1.0, printcheque::U("CÓPIA DE CHEQUE Nº ") + NumCheque);
    saida.Texto(9, r + 1.0, printcheque::U("VISADO: Sim[    ]   Não[    ]    CRUZADO: Sim[    ]   Não[    ]"));
    saida.Texto(2, r + 1.7, QStringLiteral("DO BANCO: ") + nomeBanco);
    saida.Texto(2, r + 2.5, QStringLiteral("UTILIZADO PARA: ") + Descricao);
    saida.Linha(2, r + 2.6, 20, r + 2.6);
    saida.Linha(2, r + 3.1, 20, r + 3.1);
    saida.Texto(2, r + 3.0, QStringLiteral("Docto."));
    saida.Texto(5, r + 3.0, QStringLiteral("Fornecedor"));
    saida.Texto(16, r + 3.0, QStringLiteral("Vencimento"));
    saida.Texto(18, r + 3.0, QStringLiteral("Valor Pago"));
    const auto titulos = kxsql::Select(
        TKxConnection::GetDefault(),
        QStringLiteral("SELECT P.NUMDOCTO, F.PK_CLIFOR, F.NOME, P.DTVENCIMENTO, B.VALORDOCTOPAG FROM FINCHEQUE C "
                       "JOIN FINCPAGCHEQUELINK L ON L.FK_CPAGCHEQUE = C.PK_CHEQUE "
                       "JOIN FINCPAGDOCBAIXA B ON B.PK_CPAGDOCBAIXA = L.FK_CPAGDOCBAIXA "
                       "JOIN FINCPAGDOCBAIXALINK BL ON BL.FK_CPAGDOCBAIXA = B.PK_CPAGDOCBAIXA "
                       "JOIN FINCPAG P ON P.PK_CPAG = BL.FK_CPAG JOIN ALLCLIFOR F ON F.PK_CLIFOR = P.FK_CLIFOR "
                       "WHERE C.PK_CHEQUE = :C AND B.FK_SITUACAO <> 3 AND COALESCE(C.SITUACAOCHEQUE, 1) <> 3 "
                       "ORDER BY P.NUMDOCTO, B.PK_CPAGDOCBAIXA"),
        {{QStringLiteral("C"), PkCheque}});
    int k = 0;
    for (const kxsql::TRow& t : titulos) {
        // Each title sits 0.5 cm below the previous one; s then moves the control block down by
        // 0.5 cm per title listed.
        const double y = r + 3.0 + 0.5 * ++k;
        saida.Texto(2, y, kxsql::Text(t[0]).trimmed());
        saida.Texto(5, y, kxsql::Text(t[1]).trimmed() + QStringLiteral(" - ") + kxsql::Text(t[2]).trimmed());
        const QDate vencimento = t[3].toDate();
        saida.Texto(16, y, vencimento.isValid() ? KxDateToStr(vencimento) : QString());
        saida.Texto(18, y, FormatByMask(QStringLiteral("###,###,##0.00"),
                                        printcheque::Decimal(kxsql::Text(t[4])).ToDouble()));
    }
    const double s = r + 0.5 * k;
    saida.TamanhoFonte(fonteAnterior);
    saida.Texto(4.5, s + 3.9, QStringLiteral("VISTOS"));
    saida.Texto(5.7, s + 4.5, QStringLiteral("CONTADOR"));
    saida.Texto(8.2, s + 3.9, QStringLiteral("CAIXA"));
    saida.Texto(8.2, s + 4.5, QStringLiteral("C/CORRENTE"));
    saida.Texto(8.2, s + 5.2, printcheque::U("TALÃO"));
    saida.TamanhoFonte(8);
    saida.Texto(15.5, s + 4.5, QStringLiteral("CHEQUE ASSINADO POR"));
    saida.Texto(15.5, s + 5.0, QString(48, QLatin1Char('.')));
    saida.Texto(15.5, s + 6.0, QString(48, QLatin1Char('.')));
    for (double y : {3.5, 4.1, 4.8, 6.0})
        saida.Linha(2, s + y, 15, s + y);
    saida.Linha(7.9, s + 5.3, 15, s + 5.3);
    for (double x : {2.0, 7.9, 11.5, 15.0})
        saida.Linha(x, s + 3.5, x, s + 6.0);
    for (double x : {3.9, 5.5})
        saida.Linha(x, s + 4.1, x, s + 6.0);
    saida.TamanhoFonte(fonteAnterior);
}

// Works in text lines: each group of porFolha cheques is one printer page, filled from the layout
// margin downwards and then sent. A copy with titles prints one cheque per page.
bool TPrintCheque::ImprimeMatricial()
{
    const bool fila = m_qtd > 0;
    // A copy with its titles takes a sheet of 86 lines of its own.
    const bool comTitulos = Copia && CopiaInfoComple;
    const int altura = comTitulos ? 86 : int(AlturaCheque);
    const int porFolha = comTitulos ? 1 : fila ? qMax(1, QtdChequesPorPagina) : 1;
    QVector<int> cheques;
    if (fila) {
        for (int n = 0; n < m_qtd; ++n)
            if (Copia || !ImpressoNaFila(n))
                cheques << n;
    } else {
        cheques << 0;
    }
    // The page length is the cheque height times the cheques per page, e.g. 19 × 2 = 38 lines.
    m_impressora->SetLinhas(altura * porFolha);
    for (int inicio = 0; inicio < cheques.size(); inicio += porFolha) {
        int deslocamento = int(QtdLinhasMargem);
        m_impressora->NovaPagina();
        m_impressora->Escreve(0, 1, QString(), {etInicializacao, etLinhas8});
        m_impressora->Escreve(0, 1, QString(), {etNegrito, etLinhas8});
        for (int i = inicio; i < cheques.size() && i < inicio + porFolha; ++i) {
            if (fila)
                CarregaCheque(cheques[i]);
            EscreveCampos(deslocamento);
            MarcaImpresso(cheques[i]);
            deslocamento += altura;
            if (comTitulos)
                ImprimeCopiaMatricial(int(Campos.value(QStringLiteral("Ano")).Linha));
        }
        m_impressora->Imprime();
    }
    return true;
}

// Writes the titles table from two lines below the Ano line and then the control block, splitting
// across printer pages as needed.
void TPrintCheque::ImprimeCopiaMatricial(int linhaAno)
{
    TKxPrinterText& p = *m_impressora;
    const auto cabecalho = [&p](int linha) {
        p.Escreve(linha, 2, QStringLiteral("Docto."), {etLinhas8});
        p.Escreve(linha, 12, QStringLiteral("Fornecedor"), {});
        p.Escreve(linha, 58, QStringLiteral("Vencimento"), {});
        p.Escreve(linha, 69, QStringLiteral(" Valor Pago"), {});
        p.Escreve(linha + 1, 2, QString(9, QLatin1Char('-')), {});
        p.Escreve(linha + 1, 12, QString(45, QLatin1Char('-')), {});
        p.Escreve(linha + 1, 58, QString(10, QLatin1Char('-')), {});
        p.Escreve(linha + 1, 69, QString(11, QLatin1Char('-')), {});
    };
    const auto titulos = kxsql::Select(
        TKxConnection::GetDefault(),
        QStringLiteral("SELECT P.NUMDOCTO, F.PK_CLIFOR, F.NOME, P.DTVENCIMENTO, B.VALORDOCTOPAG FROM FINCHEQUE C "
                       "JOIN FINCPAGCHEQUELINK L ON L.FK_CPAGCHEQUE = C.PK_CHEQUE "
                       "JOIN FINCPAGDOCBAIXA B ON B.PK_CPAGDOCBAIXA = L.FK_CPAGDOCBAIXA "
                       "JOIN FINCPAGDOCBAIXALINK BL ON BL.FK_CPAGDOCBAIXA = B.PK_CPAGDOCBAIXA "
                       "JOIN FINCPAG P ON P.PK_CPAG = BL.FK_CPAG JOIN ALLCLIFOR F ON F.PK_CLIFOR = P.FK_CLIFOR "
                       "WHERE C.PK_CHEQUE = :C AND B.FK_SITUACAO <> 3 AND COALESCE(C.SITUACAOCHEQUE, 1) <> 3 "
                       "ORDER BY P.NUMDOCTO, B.PK_CPAGDOCBAIXA"),
        {{QStringLiteral("C"), PkCheque}});
    cabecalho(linhaAno + 2);
    int linha = linhaAno + 4;
    for (const kxsql::TRow& t : titulos) {
        p.Escreve(linha, 2, kxsql::Text(t[0]).trimmed(), {});
        p.Escreve(linha, 12, kxsql::Text(t[1]).trimmed(), {});
        p.Escreve(linha, 19, kxsql::Text(t[2]).trimmed().left(38), {});
        const QDate vencimento = t[3].toDate();
        p.Escreve(linha, 58, vencimento.isValid() ? KxDateToStr(vencimento) : QString(), {});
        p.Escreve(linha, 69, FormatByMask(QStringLiteral("###,###,##0.00"), printcheque::Decimal(kxsql::Text(t[4])).ToDouble()),
                  {});
        // When a title lands on row 75, the page is sent and the table continues on a new page
        // with its header at row 5 and titles from row 7.
        if (linha == 75) {
            p.Imprime();
            p.NovaPagina();
            cabecalho(5);
            linha = 7;
        } else {
            ++linha;
        }
    }
    // The control block needs 18 lines; when they do not fit it goes on a page of its own.
    int o = linha;
    // E.g. with 86 lines and o = 70: 70 + 17 = 87 ≥ 86, so the block moves to a new page starting
    // at 4.
    if (o + 17 >= p.Linhas()) {
        p.Imprime();
        p.NovaPagina();
        o = 4;
    }
    const auto banco = kxsql::Select(TKxConnection::GetDefault(),
                                     QStringLiteral("SELECT NOME FROM VIEWALLBANCOS WHERE PK_BANCOS = :B"),
                                     {{QStringLiteral("B"), Banco}});
    p.Escreve(o + 3, 2, QStringLiteral("COPIA DE CHEQUE NRO. ") + NumCheque, {});
    p.Escreve(o + 3, 40, QStringLiteral("VISADO: Sim[  ] Nao[  ]  CRUZADO: Sim[  ] Nao[  ]"), {});
    p.Escreve(o + 5, 2, QStringLiteral("DO BANCO: ") + (banco.isEmpty() ? QString() : kxsql::Text(banco[0][0]).trimmed()),
              {});
    p.Escreve(o + 7, 2, QStringLiteral("UTILIZADO PARA: ") + Descricao, {});
    p.Escreve(o + 9, 2, QStringLiteral("VISTOS:") + QString(48, QLatin1Char('_')), {});
    const QString vazia = QStringLiteral("|                           |                          |");
    const QStringList caixa{vazia,
                            QStringLiteral("| CONTADOR: ..............  | CAIXA: ................. | CHEQUE ASSINADO POR:"),
                            vazia,
                            QStringLiteral("|                           | C/CORRENTE ............. | ....................."),
                            vazia,
                            QStringLiteral("|                           | TALAO .................. | ....................."),
                            vazia,
                            QStringLiteral("|___________________________|__________________________|")};
    for (int i = 0; i < caixa.size(); ++i)
        p.Escreve(o + 10 + i, 2, caixa[i], {});
}

// A port that fails to open (0) stops before printing. Only a response of 1 counts as printed and
// marks entry 0; codes without a case fail without a message.
bool TPrintCheque::ImprimeBematech()
{
    using printcheque::U;
    std::unique_ptr<TImpressoraCheque> impressora = CriaImpressoraCheque();
    if (impressora->BematechIniciaPorta(PortaCheque) == 0) {
        CaixaMensagem(U("ERRO ao abrir a porta ") + PortaCheque + U(". Verifique."), QStringLiteral("Erro"),
                      MB_ICONHAND, MB_OK);
        return false;
    }
    const int resposta = impressora->BematechImprimeCheque(
        Banco, FormatByMask(QStringLiteral("###,###,##0.00"), Valor.ToDouble()), Favorecido, Municipio,
        DataEmissao.toString(QStringLiteral("dd/MM/yyyy")), QString());
    switch (resposta) {
    case 1:
        MarcaImpresso(0);
        return true;
    case 0:
        Mensagem(U("Erro de Comunicação com a Impressora. Verifique."));
        break;
    case -2:
        Mensagem(U("Parâmetro Inválido. Verifique."));
        break;
    case -3:
        Mensagem(U("Banco não encontrado no arquivo de bancos. Verifique."));
        break;
    default:
        break;
    }
    return false;
}

// Strips both separators and zero-pads to 14 characters: 1234.5 → "1,234.50" → "123450" →
// "00000000123450".
QString TPrintCheque::ValorImprecheq(const TKxDecimal& valor)
{
    QString texto = FormatByMask(QStringLiteral("###,###,##0.00"), valor.ToDouble());
    texto.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
    return texto.rightJustified(14, QLatin1Char('0'));
}

// The port number is taken from the digits of PortaCheque, e.g. "COM3" → 3. The five fields are
// sent by index in the order listed and sending stops at the first refused one; once the port has
// opened it is closed whether or not printing succeeded.
bool TPrintCheque::ImprimeImprecheq()
{
    using printcheque::U;
    QString digitos;
    for (const QChar c : PortaCheque)
        if (c.isDigit())
            digitos += c;
    const int porta = digitos.toInt();
    std::unique_ptr<TImpressoraCheque> impressora = CriaImpressoraCheque();
    if (impressora->ImprecheqAbre(porta) != 1) {
        CaixaMensagem(U("ERRO ao abrir a porta ") + PortaCheque + U(".\r\n\r\nPossíveis erros: \r\n- Folha mal "
                                                                     "posicionada\r\n- Porta informada incorretamente"
                                                                     "\r\n- Sensor com defeito\r\nVerifique."),
                      QStringLiteral("Erro"), MB_ICONHAND, MB_OK);
        return false;
    }
    const QPair<const char*, QString> campos[] = {{"Favorecido", Favorecido},
                                                  {"Cidade", Municipio},
                                                  {"Banco", Banco},
                                                  {"Valor", ValorImprecheq(Valor)},
                                                  {"Data", DataEmissao.toString(QStringLiteral("ddMMyy"))}};
    bool camposAceitos = true;
    for (int i = 0; i < 5 && camposAceitos; ++i) {
        if (impressora->ImprecheqCampoCheque(porta, i, campos[i].second) == 0) {
            Mensagem(U("Erro ao comunicar com o campo: ") + QString::fromLatin1(campos[i].first));
            camposAceitos = false;
        }
    }
    // Only the print call's own success counts as a printed cheque.
    const bool impresso = camposAceitos && impressora->ImprecheqImprimeCheque(porta) == 1;
    impressora->ImprecheqFecha(porta);
    if (impresso)
        MarcaImpresso(0);
    return impresso;
}

// Repeats a print-and-confirm round until the user saves, cancels or a step fails; returns true
// only when the cheques were saved.
bool TPrintCheque::Imprime()
{
    using namespace printcheque;
    // With no number given, the account's next cheque number is proposed.
    if (NumCheque.trimmed().isEmpty())
        NumCheque = QString::number(ProximoCheque(ContaCorrente));
    Impresso = false;
    bool filaDoCheque = false;
    bool resultado = false;
    for (;;) {
        if (MostraTelaEmissao) {
            // The layout is loaded before the screen so the screen can use it; the number the
            // screen leaves in NumCheque becomes the first number to assign.
            CarregaLayout();
            if (!MostraTela(*this))
                break;
            ProximoNumero = NumCheque;
        } else {
            const QString resposta = PedeNumero(NumCheque);
            if (resposta.isEmpty())
                break;
            const qint64 numero = Inteiro(resposta);
            if (numero == 0) {
                Mensagem(U("Número de Cheque inválido!"));
                break;
            }
            ProximoNumero = QString::number(numero);
            if (!m_impressora->SelecionaImpressora(U("Impressão de Cheques")))
                break;
        }
        // Reloaded after the screen or prompt, resetting every layout value again before printing.
        CarregaLayout();
        bool impresso = true;
        // With printing ignored, the round goes straight to confirmation as if the cheque had
        // printed.
        if (!IgnorarImpressao) {
            if (Matricial) {
                impresso = ImprimeMatricial();
            } else if (PortaCheque.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
                // A port starting with "COM" (any case) selects the serial printers; model 0 is
                // the Bematech routine and any other value the Imprecheq one.
                impresso = ModeloImpressora == 0 ? ImprimeBematech() : ImprimeImprecheq();
            } else {
                impresso = ImprimePagina();
            }
        }
        if (!impresso)
            break;
        // A single cheque with no queue becomes entry 0, marked printed, with the number
        // MarcaImpresso assigned, so Confirma and GravaCheques see it like a queued one.
        if (m_qtd == 0) {
            AdicionaCheque();
            SetImpresso(0, true);
            filaDoCheque = true;
        }
        const int resposta = Confirma(*this);
        if (resposta == 0) {
            GravaCheques();
            resultado = true;
            break;
        }
        // Answer 1 starts another round; the temporary entry is dropped first so the next round
        // prints a single cheque again.
        if (resposta != 1)
            break;
        if (filaDoCheque) {
            SetImpresso(0, false);
            LimpaCheques();
            filaDoCheque = false;
        }
    }
    // A temporary entry left after a cancel or save is removed so the queue ends as it began.
    if (filaDoCheque)
        LimpaCheques();
    return resultado;
}

// A copy bypasses the serial printers and IgnorarImpressao: it prints on the text printer or the
// page printer only.
bool TPrintCheque::ImprimeCopia()
{
    if (!m_impressora->SelecionaImpressora(printcheque::U("Impressão de Cópia de Cheques")))
        return false;
    CarregaLayout();
    return Matricial ? ImprimeMatricial() : ImprimePagina();
}

// Saves each printed entry as a cheque with its payment write-offs and stores the returned key
// back in that entry.
void TPrintCheque::GravaCheques()
{
    Titulos.clear();
    for (int n = 0; n < m_qtd; ++n) {
        CarregaCheque(n);
        if (!Impresso)
            continue;
        m_posicao = n;
        m_cheque->Limpa();
        m_cheque->NumCheque = NumCheque;
        m_cheque->ValorCheque = Valor;
        m_cheque->Favorecido = Favorecido;
        m_cheque->DtEmissao = DataEmissao;
        m_cheque->DtPreDatado = QDate();
        m_cheque->ContaCorrente = ContaCorrente;
        m_cheque->Indice = Indice;
        m_cheque->CliFor = CliFor;
        // Baixas is a comma-separated list of write-off keys; empty, non-numeric or non-positive
        // items are skipped.
        for (const QString& b : Baixas.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const qint64 baixa = printcheque::Inteiro(b);
            if (baixa > 0)
                m_cheque->AdicionaBaixa(baixa);
        }
        SetPkCheque(m_cheque->GravaCheque(MovCtaCorr));
        // Titulos is replaced on every save, so after the loop it holds the titles of the last
        // cheque saved.
        Titulos = m_cheque->Titulos;
    }
    Primeiro();
    Proximo();
}
