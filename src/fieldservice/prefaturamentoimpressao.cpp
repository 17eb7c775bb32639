/*
 * Prints pre-billing documents for service contracts on a text printer, in two layouts. The
 * summary layout gives each contract its own page, with billing, collection and delivery addresses
 * and its item lines; the synthetic layout packs contracts one after another with per-contract and
 * grand totals. Both entry points reset page state and hand a per-contract routine to
 * PercorreContratos, which walks the shared contracts dataset and calls FiltraContrato before each
 * routine reads Itens(). Address data comes from the DadosContrato/DadosEmpresa hooks and the
 * header timestamp from DataHora. Page breaks are decided by comparing m_linha with kLimiteResumo
 * or kLimiteSintetico.
 */
#include "prefaturamentoimpressao.h"

#include "impressaoresumoprefaturamento.h"
#include "prefaturamento.h"
#include "prefaturamentoequipamentos.h"

#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxfield.h"
#include "kxnumberutils.h"
#include "kxprintertext.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "mascaratexto.h"

#include <QStringList>

namespace prefaturamentoimpressao {

// Rules of dots used as separators; the 80- and 79-character widths are picked per position, so
// changing one shifts only the rules that use it.
const QString kPontos80(80, QLatin1Char('.'));
const QString kPontos79(79, QLatin1Char('.'));
// Edit masks for KxFormatMaskText (postal code, CPF, CNPJ and phone numbers). The two amount masks
// below go to FormatByMask; the total mask leaves room for larger values.
const QString kMascaraCep = QStringLiteral("!#####\\-###;0;");
const QString kMascaraCpf = QStringLiteral("!999\\.999\\.999\\-99;0;");
const QString kMascaraCnpj = QStringLiteral("!99\\.999\\.999\\/9999\\-99;0;");
const QString kMascaraFoneContato = QStringLiteral("(99) 9999-9999;0;");
const QString kMascaraFoneEmpresa = QStringLiteral("(9999)9999-9999;0;");
const QString kMascaraValor = QStringLiteral("###,##0.00");
const QString kMascaraTotal = QStringLiteral("###,###,##0.00");

// The columns of the contract's address statement, in its order.
const QStringList kColunasContrato{
    QStringLiteral("NUMERO"),         QStringLiteral("LOCALENTREGA"),  QStringLiteral("ENDERECOFAT"),
    QStringLiteral("NUMEROFAT"),      QStringLiteral("BAIRROFAT"),     QStringLiteral("UFFAT"),
    QStringLiteral("CEPFAT"),         QStringLiteral("MUNICIPIOFAT"),  QStringLiteral("COMPLEMENTOFAT"),
    QStringLiteral("MUNICIPIOCOB"),   QStringLiteral("IEFAT"),         QStringLiteral("CPFFAT"),
    QStringLiteral("ENDERECOCOB"),    QStringLiteral("NUMEROCOB"),     QStringLiteral("COMPLEMENTOCOB"),
    QStringLiteral("BAIRROCOB"),      QStringLiteral("CEPCOB"),        QStringLiteral("UFCOB"),
    QStringLiteral("ENDERECOENT"),    QStringLiteral("NUMEROENT"),     QStringLiteral("BAIRROENT"),
    QStringLiteral("UFENT"),          QStringLiteral("CEPENT"),        QStringLiteral("COMPLEMENTOENT"),
    QStringLiteral("MUNICIPIOENT"),   QStringLiteral("CONTATONOME"),   QStringLiteral("CONTATOFONE"),
};

// Key names for DadosEmpresaBanco's SELECT, in the same order as its columns; ResumoRodape reads
// the company footer through these keys.
const QStringList kColunasEmpresa{QStringLiteral("ENDERECO"), QStringLiteral("NUMERO"),   QStringLiteral("BAIRRO"),
                                  QStringLiteral("MUNICIPIO"), QStringLiteral("FK_UF"),   QStringLiteral("TELEFONE"),
                                  QStringLiteral("RAMAL"),     QStringLiteral("FAX")};

// Pairs the first row's values with the names by position. An empty result gives an empty hash, so
// every later lookup misses. If the row and the name list differ in length, only the shorter
// length is used; extra rows are ignored.
QVariantHash PrimeiraLinha(const QStringList& colunas, const QVector<kxsql::TRow>& linhas)
{
    QVariantHash dados;
    if (linhas.isEmpty())
        return dados;
    for (int i = 0; i < colunas.size() && i < linhas.first().size(); ++i)
        dados.insert(colunas.at(i), linhas.first().at(i));
    return dados;
}

// The billing address is the client's default billing one, the collection
// address the contract's, the note-delivery address the client's default
// delivery one; the collection state is its municipality's.
QVariantHash DadosContratoBanco(qint64 cliFor, qint64 contrato)
{
    // The SELECT list must match kColunasContrato position by position, because PrimeiraLinha
    // pairs them by index; e.g. EF.CNPJ_CPF is the 12th column and becomes CPFFAT. The LEFT JOINs
    // keep the contract row when an address or contact is missing; those values then come back
    // null.
    const QString sql = QStringLiteral(
        "SELECT SC.NUMERO, SC.LOCALENTREGA, EF.ENDERECO, EF.NUMERO, EF.BAIRRO, EF.FK_UF, EF.CEP, M1.MUNICIPIO, "
        "EF.COMPLEMENTO, M.MUNICIPIO, EF.IE, EF.CNPJ_CPF, EC.ENDERECO, EC.NUMERO, EC.COMPLEMENTO, EC.BAIRRO, "
        "EC.CEP, M.FK_UF, EE.ENDERECO, EE.NUMERO, EE.BAIRRO, EE.FK_UF, EE.CEP, EE.COMPLEMENTO, ME.MUNICIPIO, "
        "C.NOME, C.FONE "
        "FROM FATCONTRATOSERVICO SC "
        "LEFT JOIN ALLCONTATOCLIFOR C ON (C.PK_CONTATOCLIFOR = SC.FK_CONTATOCLIFOR) "
        "LEFT JOIN ALLENDCLIFOR EF ON (SC.FK_CLIFOR = EF.FK_CLIFOR) AND (EF.FATURAMENTO = '1') "
        "AND (EF.ENDDEFAULT = '1') "
        "LEFT JOIN ALLMUNICIPIO M1 ON (EF.FK_MUNICIPIO = M1.PK_MUNICIPIO) "
        "LEFT JOIN ALLENDCLIFOR EC ON (SC.FK_ENDCOBRANCA = EC.PK_ENDCLIFOR) "
        "LEFT JOIN ALLENDCLIFOR EE ON (SC.FK_CLIFOR = EE.FK_CLIFOR) AND (EE.ENTREGA = '1') "
        "AND (EE.ENDDEFAULT = '1') "
        "LEFT JOIN ALLMUNICIPIO ME ON (ME.PK_MUNICIPIO = EE.FK_MUNICIPIO) "
        "LEFT JOIN ALLMUNICIPIO M ON (EC.FK_MUNICIPIO = M.PK_MUNICIPIO) "
        "JOIN ALLCLIFOR CF ON (SC.FK_CLIFOR = CF.PK_CLIFOR) "
        "WHERE CF.PK_CLIFOR = :CLIFOR AND SC.PK_CONTRATOSERVICO = :CONTRATO");
    // If several default addresses match, more than one row can come back, and only the first is
    // used.
    return PrimeiraLinha(kColunasContrato, kxsql::Select(TKxConnection::GetDefault(), sql,
                                                 {{QStringLiteral("CLIFOR"), cliFor},
                                                  {QStringLiteral("CONTRATO"), contrato}}));
}

QVariantHash DadosEmpresaBanco(qint64 empresa)
{
    // Only the inner JOIN-free company lookup; the municipality is optional through the LEFT JOIN.
    const QString sql = QStringLiteral("SELECT E.ENDERECO, E.NUMERO, E.BAIRRO, M.MUNICIPIO, E.FK_UF, E.TELEFONE, "
                                       "E.RAMAL, E.FAX FROM ALLEMPRESAS E "
                                       "LEFT JOIN ALLMUNICIPIO M ON (M.PK_MUNICIPIO = E.FK_MUNICIPIO) "
                                       "WHERE E.PK_EMPRESAS = :EMPRESA");
    return PrimeiraLinha(kColunasEmpresa,
                 kxsql::Select(TKxConnection::GetDefault(), sql, {{QStringLiteral("EMPRESA"), empresa}}));
}

QString ValorDe(const QVariantHash& dados, const char* nome)
{
    return kxsql::Text(dados.value(QString::fromLatin1(nome)));
}

TKxField* CampoDe(TKxClientDataSet* ds, const char* nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

QString TextoDoCampo(TKxClientDataSet* ds, const char* nome)
{
    return CampoDe(ds, nome)->AsString();
}

QDate DataDoCampo(TKxClientDataSet* ds, const char* nome)
{
    const TKxField* f = CampoDe(ds, nome);
    // A null field yields an invalid QDate, which prints as an empty string in NotaPeriodo.
    return f->IsNull() ? QDate() : f->AsDate();
}

// Amounts of a line are carried with four decimals.
TKxDecimal DecimalDoCampo(TKxClientDataSet* ds, const char* nome)
{
    const TKxField* f = CampoDe(ds, nome);
    // A null amount counts as zero at the same scale, so sums never meet a null.
    return f->IsNull() ? TKxDecimal(0, 4) : RoundDecimals(f->AsBCD(), 4);
}

QString FormataMascara(const QString& mascara, const TKxDecimal& valor)
{
    return FormatByMask(mascara, valor.ToDouble());
}

// A value of the synthetic list, right-aligned in its width.
QString AlinhadoSintetico(const TKxDecimal& valor, int largura)
{
    return TPreFaturamentoEquipamentos::AlinhaDireita(FormataMascara(kMascaraValor, valor), largura);
}

QString Direita10(const QString& texto)
{
    QString campo;
    // Campo10 fills its second argument rather than returning the result.
    TPreFaturamento::Campo10(texto, campo);
    return campo;
}

// The line's code: its machine, or its product when it has none.
QString CodigoDaLinha(TKxClientDataSet* itens)
{
    const QString equipamento = TextoDoCampo(itens, "FK_Equipamento").trimmed();
    // Trimming makes a blank machine code fall back to the product code.
    return equipamento.isEmpty() ? TextoDoCampo(itens, "FK_Produto").trimmed() : equipamento;
}

} // namespace prefaturamentoimpressao

// The hooks are plain assignable members. ImprimeResumo and SinteticoCabecalho test them before
// calling and use empty data when they are unset.
TPreFaturamentoImpressao::TPreFaturamentoImpressao(TPreFaturamentoEquipamentos& pre)
    : m_pre(pre)
{
    DadosContrato = prefaturamentoimpressao::DadosContratoBanco;
    DadosEmpresa = prefaturamentoimpressao::DadosEmpresaBanco;
    DataHora = [] { return TKxConnection::GetDefault()->DATETIME(); };
}

// Reads the flag by record index, so the dataset cursor is not moved; only a value of "1" after
// trimming counts as marked.
bool TPreFaturamentoImpressao::TemMarcados() const
{
    using namespace prefaturamentoimpressao;
    TKxClientDataSet* k = m_pre.Contratos();
    const int selecionado = CampoDe(k, "Selecionado")->Index();
    for (int i = 0; i < k->RecordCount(); ++i)
        if (kxsql::Text(k->ValueAt(i, selecionado)).trimmed() == QLatin1String("1"))
            return true;
    return false;
}

// Returns an empty note when nothing is controlled for billing and the line is not already billed
// (faturado == 1). If the period ends before it starts, the dates are swapped, and the end becomes
// the day before the start. For example, start 10/03 and end 01/03 prints "01/03/... a 09/03/...".
QString TPreFaturamentoImpressao::NotaPeriodo(const QDate& faturamento, const QDate& saida, const QDate& entrada,
                                              const QDate& ultimo, const TKxDecimal& qtdeControleFaturar,
                                              int faturado)
{
    using namespace prefaturamentoimpressao;
    if (qtdeControleFaturar.IsZero() && faturado != 1)
        return QString();
    const TPreFaturamentoEquipamentos::TPeriodo p =
        TPreFaturamentoEquipamentos::PeriodoFaturamento(faturamento, saida, entrada, ultimo);
    QDate de = p.Inicio;
    QDate ate = p.Fim;
    if (p.Fim < p.Inicio) {
        de = p.Fim;
        ate = p.Inicio.addDays(-1);
    }
    return QStringLiteral("    Item acima faturado no  período de:   ") + de.toString(QStringLiteral("dd/MM/yyyy")) +
           QStringLiteral("   a   ") + ate.toString(QStringLiteral("dd/MM/yyyy"));
}

void TPreFaturamentoImpressao::Escreve(int linha, int coluna, const QString& texto)
{
    using namespace prefaturamentoimpressao;
    // Plain text, with no print attributes.
    m_impressora->Escreve(linha, coluna, texto, {});
}

// Without marks, only the contract under the cursor is printed. With marks, the cursor is moved
// through every record. After the loop it is rewound to the first record and refiltered, so the
// items match the cursor again. An empty dataset prints nothing.
void TPreFaturamentoImpressao::PercorreContratos(bool marcados, const std::function<void()>& imprimeContrato)
{
    using namespace prefaturamentoimpressao;
    TKxClientDataSet* k = m_pre.Contratos();
    if (k->IsEmpty())
        return;
    if (!marcados) {
        m_pre.FiltraContrato();
        imprimeContrato();
        return;
    }
    for (k->First(); !k->Eof(); k->Next()) {
        if (TextoDoCampo(k, "Selecionado").trimmed() != QLatin1String("1"))
            continue;
        m_pre.FiltraContrato();
        imprimeContrato();
    }
    k->First();
    m_pre.FiltraContrato();
}

// ---------------------------------------------------------------- summary

void TPreFaturamentoImpressao::ImprimeResumo(TKxPrinterText& impressora, bool marcados)
{
    using namespace prefaturamentoimpressao;
    // The company data is loaded once per run, and every footer reuses it. EjectWhenEndPage is set
    // so each summary page is ejected.
    m_impressora = &impressora;
    m_pagina = 0;
    m_primeiraPagina = true;
    impressora.SetLinhas(kLinhasResumo);
    impressora.EjectWhenEndPage = true;
    m_empresa = DadosEmpresa ? DadosEmpresa(Empresa) : QVariantHash();
    PercorreContratos(marcados, [this] { ResumoDocumento(); });
}

void TPreFaturamentoImpressao::ResumoDocumento()
{
    using namespace prefaturamentoimpressao;
    TKxClientDataSet* itens = m_pre.Itens();
    // The total is reset per contract, because each summary shows only its own contract's sum.
    m_totalContrato = TKxDecimal(0, 4);
    // The order matters: the header opens the page, the contract block fills fixed rows 4–29, and
    // the footer prints the page last.
    ResumoCabecalho();
    ResumoContrato();
    for (itens->First(); !itens->Eof(); itens->Next())
        ResumoLinha();
    ResumoTotal();
    ResumoObservacao();
    ResumoRodape();
    m_primeiraPagina = false;
}

void TPreFaturamentoImpressao::ResumoCabecalho()
{
    using namespace prefaturamentoimpressao;
    // Page breaks inside a contract also land here and reset m_linha to 3. Continuation pages
    // therefore start item rows at 5 and do not repeat the contract block.
    m_impressora->NovaPagina();
    ++m_pagina;
    m_impressora->Escreve(0, 0, QString(), {etInicializacao});
    Escreve(1, TImpressaoResumoPreFaturamento::ColunaCentro(NomeEmpresa), NomeEmpresa);
    Escreve(2, 29, QStringLiteral("Resumo de Faturamento"));
    Escreve(2, 73, QStringLiteral("Pag: ") + QString::number(m_pagina));
    Escreve(3, 1, kPontos80);
    m_linha = 3;
}

void TPreFaturamentoImpressao::ResumoContrato()
{
    using namespace prefaturamentoimpressao;
    TKxClientDataSet* k = m_pre.Contratos();
    // Without a DadosContrato hook, every address field prints empty after its label.
    const QVariantHash d = DadosContrato ? DadosContrato(CampoDe(k, "FK_CliFor")->AsLargeInt(),
                                                         CampoDe(k, "FK_ContratoServico")->AsLargeInt())
                                         : QVariantHash();
    const auto endereco = [&](const char* rua, const char* numero, const char* complemento) {
        return QStringLiteral("Endereco....: ") + ValorDe(d, rua) + QStringLiteral(", ") + ValorDe(d, numero) +
               QStringLiteral(" - ") + ValorDe(d, complemento);
    };
    const auto bairro = [&](int linha, const char* nome, const char* uf, const char* cep) {
        Escreve(linha, 1, QStringLiteral("Bairro......: ") + ValorDe(d, nome));
        Escreve(linha, 40, QStringLiteral("UF : ") + ValorDe(d, uf));
        Escreve(linha, 50, QStringLiteral("CEP : ") + KxFormatMaskText(kMascaraCep, ValorDe(d, cep)));
    };
    Escreve(4, 1, QStringLiteral("Cliente.: ") + TextoDoCampo(k, "Nome"));
    Escreve(5, 1, QStringLiteral("Contrato: ") + TextoDoCampo(k, "NumeroContrato"));
    Escreve(6, 1, kPontos80);
    Escreve(7, 1, QStringLiteral("Faturamento:"));
    Escreve(9, 1, endereco("ENDERECOFAT", "NUMEROFAT", "COMPLEMENTOFAT"));
    bairro(10, "BAIRROFAT", "UFFAT", "CEPFAT");
    Escreve(11, 1, QStringLiteral("Cidade......: ") + ValorDe(d, "MUNICIPIOFAT"));
    const QString documento = ValorDe(d, "CPFFAT");
    // A document of up to 11 characters after trimming is shown with the CPF mask; longer ones,
    // such as a 14-digit CNPJ, use the CGC label and CNPJ mask.
    if (documento.trimmed().size() <= 11)
        Escreve(12, 1, QStringLiteral("CPF.........: ") + KxFormatMaskText(kMascaraCpf, documento));
    else
        Escreve(12, 1, QStringLiteral("CGC.........: ") + KxFormatMaskText(kMascaraCnpj, documento));
    Escreve(12, 40, QStringLiteral("Insc.Estadual : ") + ValorDe(d, "IEFAT"));
    Escreve(13, 1, QStringLiteral("L.obra......: ") + ValorDe(d, "LOCALENTREGA"));
    Escreve(14, 1, QStringLiteral("Contato.....: ") + ValorDe(d, "CONTATONOME"));
    Escreve(14, 40, QStringLiteral("Fone ...:") + KxFormatMaskText(kMascaraFoneContato, ValorDe(d, "CONTATOFONE")));
    Escreve(15, 1, kPontos80);
    Escreve(16, 1, QStringLiteral("Cobranca:"));
    Escreve(18, 1, endereco("ENDERECOCOB", "NUMEROCOB", "COMPLEMENTOCOB"));
    bairro(19, "BAIRROCOB", "UFCOB", "CEPCOB");
    Escreve(20, 1, QStringLiteral("Cidade......: ") + ValorDe(d, "MUNICIPIOCOB"));
    Escreve(21, 1, kPontos80);
    Escreve(22, 1, QStringLiteral("Endereco p/ envio de Nota Fiscal:"));
    Escreve(24, 1, endereco("ENDERECOENT", "NUMEROENT", "COMPLEMENTOENT"));
    bairro(25, "BAIRROENT", "UFENT", "CEPENT");
    Escreve(26, 1, QStringLiteral("Cidade......: ") + ValorDe(d, "MUNICIPIOENT"));
    Escreve(27, 1, kPontos80);
    Escreve(28, 1, QStringLiteral("Qde"));
    Escreve(28, 23, QStringLiteral("Descrição"));
    Escreve(28, 53, QStringLiteral("Hr/Qde"));
    Escreve(28, 61, QStringLiteral("Vl.Hr R$"));
    Escreve(28, 70, QStringLiteral("Vl.Total R$"));
    Escreve(29, 1, kPontos80);
    // Item lines begin two rows below, at row 31.
    m_linha = 29;
}

void TPreFaturamentoImpressao::ResumoLinha()
{
    using namespace prefaturamentoimpressao;
    TKxClientDataSet* itens = m_pre.Itens();
    const TKxDecimal faturar = DecimalDoCampo(itens, "QtdeControleFaturar");
    TKxDecimal unitario(0, 4);
    TKxDecimal preco(0, 4);
    // Hours and unit price are shown only when there is a positive quantity to bill; otherwise
    // both print as zero.
    if (faturar.Sign() > 0) {
        unitario = DecimalDoCampo(itens, "QtdeControleUnitFaturar");
        preco = DecimalDoCampo(itens, "PrecoUnitario");
    }
    const TKxDecimal total = DecimalDoCampo(itens, "TotalItem");
    // Each item takes two rows, its line and the period note. If they would reach the limit, the
    // page is closed with its footer and a new header is opened first.
    if (m_linha + 2 >= kLimiteResumo) {
        ResumoRodape();
        ResumoCabecalho();
    }
    m_linha += 2;
    Escreve(m_linha, 1, KxFloatToStr(DecimalDoCampo(itens, "Qtde").ToDouble()));
    Escreve(m_linha, 3, CodigoDaLinha(itens) + QStringLiteral(" - ") + TextoDoCampo(itens, "Descricao").left(40));
    Escreve(m_linha, 53, FormatQuantity(unitario.ToDouble()));
    Escreve(m_linha, 64, FormataMascara(kMascaraValor, preco));
    Escreve(m_linha, 71, Direita10(FormataMascara(kMascaraTotal, total)));
    ++m_linha;
    const TKxField* faturado = CampoDe(itens, "Faturado");
    Escreve(m_linha, 2,
            NotaPeriodo(DataFaturamento, DataDoCampo(itens, "DataSaida"), DataDoCampo(itens, "DataEntrada"),
                        DataDoCampo(itens, "DataUltimoFaturamento"), faturar,
                        faturado->IsNull() ? 0 : faturado->AsInteger()));
    // TotalItem is summed for every line, whether or not there is a quantity to bill.
    m_totalContrato = m_totalContrato + total;
}

void TPreFaturamentoImpressao::ResumoTotal()
{
    using namespace prefaturamentoimpressao;
    // The total needs three rows (one blank and two for the rule and amount), so it breaks earlier
    // than an item.
    if (m_linha + 3 >= kLimiteResumo) {
        ResumoRodape();
        ResumoCabecalho();
    }
    ++m_linha;
    Escreve(m_linha, 1, kPontos79);
    m_linha += 2;
    Escreve(m_linha, 68, QStringLiteral("R$ ") + Direita10(FormataMascara(kMascaraTotal, m_totalContrato)));
}

void TPreFaturamentoImpressao::ResumoObservacao()
{
    using namespace prefaturamentoimpressao;
    QString obs = TextoDoCampo(m_pre.Contratos(), "obs");
    if (obs.isEmpty())
        return;
    // Windows and old Mac line breaks are normalised to \n before splitting, so each memo line
    // prints once.
    obs.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    obs.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList linhas = obs.split(QLatin1Char('\n'));
    // A memo ending in a line break has no empty line after it.
    if (linhas.size() > 1 && linhas.constLast().isEmpty())
        linhas.removeLast();
    for (const QString& linha : linhas) {
        // Each memo line takes one row and can break the page by itself.
        if (m_linha + 1 >= kLimiteResumo) {
            ResumoRodape();
            ResumoCabecalho();
        }
        ++m_linha;
        Escreve(m_linha, 10, linha);
    }
}

void TPreFaturamentoImpressao::ResumoRodape()
{
    using namespace prefaturamentoimpressao;
    const QVariantHash& e = m_empresa;
    // The footer rows sit just below the limit, at fixed positions, so they never collide with
    // body rows that stop before kLimiteResumo.
    Escreve(kLimiteResumo + 1, 20,
            ValorDe(e, "ENDERECO") + QStringLiteral(",") + ValorDe(e, "NUMERO") + QStringLiteral("   ") +
                ValorDe(e, "BAIRRO") + ValorDe(e, "MUNICIPIO") + QStringLiteral(" - ") + ValorDe(e, "FK_UF"));
    Escreve(kLimiteResumo + 2, 20,
            QStringLiteral("FONE:") + KxFormatMaskText(kMascaraFoneEmpresa, ValorDe(e, "TELEFONE")) +
                ValorDe(e, "RAMAL") + QStringLiteral(" FAX  : ") +
                KxFormatMaskText(kMascaraFoneEmpresa, ValorDe(e, "FAX")));
    // Imprime flushes the page. Every header is preceded by a footer, either at a page break or at
    // the end of the contract.
    m_impressora->Imprime();
}

// ---------------------------------------------------------------- synthetic

void TPreFaturamentoImpressao::ImprimeSintetico(TKxPrinterText& impressora, bool marcados)
{
    using namespace prefaturamentoimpressao;
    // Both totals start at zero for the run. No page is ejected at the end, because pages are
    // flushed explicitly by SinteticoEspaco and at the end.
    m_impressora = &impressora;
    m_pagina = 0;
    m_primeiraPagina = true;
    m_totalGeral = TKxDecimal(0, 4);
    m_totalContrato = TKxDecimal(0, 4);
    impressora.SetLinhas(kLinhasSintetico);
    impressora.EjectWhenEndPage = false;
    PercorreContratos(marcados, [this] { SinteticoContrato(); });
    // If the flag is still true, no contract reached SinteticoContrato, so no header was opened
    // and nothing is printed.
    if (m_primeiraPagina)
        return;
    // The grand total of all printed contracts goes one row below the last output, under the value
    // column.
    ++m_linha;
    Escreve(m_linha, 71, AlinhadoSintetico(m_totalGeral, 10));
    m_impressora->Imprime();
}

void TPreFaturamentoImpressao::SinteticoCabecalho()
{
    using namespace prefaturamentoimpressao;
    m_impressora->NovaPagina();
    ++m_pagina;
    m_impressora->Escreve(0, 0, QString(), {etInicializacao});
    Escreve(1, 1, kPontos79);
    Escreve(2, TImpressaoResumoPreFaturamento::ColunaCentro(NomeEmpresa), NomeEmpresa);
    Escreve(2, 73, QStringLiteral("Pag: ") + QString::number(m_pagina));
    Escreve(3, 30, QStringLiteral("Pré Faturamento"));
    const QDateTime agora = DataHora ? DataHora() : QDateTime();
    Escreve(3, 47, QStringLiteral("Data/Hora : ") + agora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    Escreve(4, 1, kPontos79);
    Escreve(5, 8, QStringLiteral("Contrato"));
    Escreve(5, 26, QStringLiteral("Cliente"));
    Escreve(6, 1, kPontos80);
    m_linha = 6;
}

// The argument is the row that the next output would reach. At or past the limit, the current page
// is printed and a new header restarts m_linha at 6; otherwise nothing happens.
void TPreFaturamentoImpressao::SinteticoEspaco(int linhas)
{
    using namespace prefaturamentoimpressao;
    if (linhas < kLimiteSintetico)
        return;
    m_impressora->Imprime();
    SinteticoCabecalho();
}

void TPreFaturamentoImpressao::SinteticoContrato()
{
    using namespace prefaturamentoimpressao;
    TKxClientDataSet* k = m_pre.Contratos();
    TKxClientDataSet* itens = m_pre.Itens();
    // The header is opened lazily by the first contract, so an empty run prints no page.
    if (m_primeiraPagina) {
        SinteticoCabecalho();
        m_primeiraPagina = false;
    }
    // Tries to keep a contract on one page: it projects the current row, plus one row per item,
    // plus 5 for the contract line, heading, blank, total and rule. For example, m_linha 40 with
    // 10 items projects 55, and a limit of 55 or less forces a new page first.
    SinteticoEspaco(m_linha + itens->RecordCount() + 5);
    ++m_linha;
    Escreve(m_linha, 4, TextoDoCampo(k, "NumeroContrato"));
    Escreve(m_linha, 20, TextoDoCampo(k, "Nome"));
    SinteticoEspaco(m_linha + 1);
    ++m_linha;
    Escreve(m_linha, 1, QStringLiteral("Qtd"));
    Escreve(m_linha, 5, QStringLiteral("Codigo"));
    Escreve(m_linha, 30, QStringLiteral("Descrição"));
    Escreve(m_linha, 56, QStringLiteral("Horas"));
    Escreve(m_linha, 65, QStringLiteral("Val.H."));
    Escreve(m_linha, 73, QStringLiteral("Valor"));
    // Each item row is checked again, because a contract longer than a page still has to break.
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const TKxDecimal total = DecimalDoCampo(itens, "TotalItem");
        SinteticoEspaco(m_linha + 1);
        ++m_linha;
        Escreve(m_linha, 1, KxFloatToStr(DecimalDoCampo(itens, "Qtde").ToDouble()));
        Escreve(m_linha, 3, CodigoDaLinha(itens));
        Escreve(m_linha, 13, TextoDoCampo(itens, "Descricao").left(45));
        Escreve(m_linha, 54, AlinhadoSintetico(DecimalDoCampo(itens, "QtdeControleUnitFaturar"), 7));
        // The synthetic list prints PrUnitarioReal, where the summary prints PrecoUnitario.
        Escreve(m_linha, 61, AlinhadoSintetico(DecimalDoCampo(itens, "PrUnitarioReal"), 9));
        Escreve(m_linha, 71, AlinhadoSintetico(total, 9));
        m_totalContrato = m_totalContrato + total;
        m_totalGeral = m_totalGeral + total;
    }
    // A contract whose items sum to zero gets no subtotal and no closing rule.
    if (!m_totalContrato.IsZero()) {
        SinteticoEspaco(m_linha + 1);
        ++m_linha;
        Escreve(m_linha, 71, QString());
        SinteticoEspaco(m_linha + 1);
        ++m_linha;
        Escreve(m_linha, 71, AlinhadoSintetico(m_totalContrato, 9));
        SinteticoEspaco(m_linha + 1);
        ++m_linha;
        Escreve(m_linha, 1, kPontos79);
    }
    // Reset here, because m_totalContrato keeps adding across contracts otherwise; m_totalGeral is
    // kept.
    m_totalContrato = TKxDecimal(0, 4);
}
