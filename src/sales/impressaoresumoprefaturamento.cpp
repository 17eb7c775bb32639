/*
 * Prints a text-mode summary of pre-billing, contract by contract. CarregaTabelas copies source
 * rows into two in-memory tables, one row per contract number and one row per item. Imprime then
 * walks the contracts asked for and prints, for each, a header, the address block, its filtered
 * items, the total, the note text and a footer. The printing steps share the row cursor m_linha,
 * the page count m_pagina and the running total m_totalContrato. Item and Observacao close the
 * page and open a new one when the next row would reach the footer.
 */
#include "impressaoresumoprefaturamento.h"

#include "prefaturamento.h"
#include "prefaturamentofacade.h"

#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxfieldvalue.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxprintertext.h"
#include "kxrounding.h"
#include "mascaratexto.h"
#include "sqlcomando.h"

#include <QStringList>

#include <cmath>

namespace impressaoresumoprefaturamento {

// Field definition with the size and precision as given; the BCD fields below pass 4 and 18 in
// that order.
TKxFieldDef Def(const char* nome, TFieldType tipo, int tamanho = 0, int precisao = 0)
{
    TKxFieldDef d;
    d.Name = QString::fromLatin1(nome);
    d.DataType = tipo;
    d.Size = tamanho;
    d.Precision = precisao;
    return d;
}

// A separator of 80 dots, the page width that ColunaCentro also centres on.
const QString kPontos(80, QLatin1Char('.'));
const QString kMascaraCep = QStringLiteral("!#####\\-###;0;");

// Looks the name up in upper case, matching the keys Linha stores; a missing key yields an empty
// string.
QString Valor(const QVariantHash& dados, const char* nome)
{
    return dados.value(QString::fromLatin1(nome).toUpper()).toString();
}

// A null field becomes an invalid date, which PeriodoFaturado treats as absent and which prints as
// an empty string.
QDate Data(const TKxField* campo)
{
    return campo->IsNull() ? QDate() : campo->AsDate();
}

// A quantity as its plain number ("2", "1,5").
QString Numero(const TKxDecimal& valor)
{
    // Every point is removed. Then, only if a comma is present, trailing zeros and a bare comma
    // are cut: "1.234,500" gives "1234,5" and "2,000" gives "2". A text with no comma keeps its
    // zeros, so "100" stays "100".
    QString texto = KxFormatDecimal(valor);
    texto.remove(QLatin1Char('.'));
    if (texto.contains(QLatin1Char(','))) {
        while (texto.endsWith(QLatin1Char('0')))
            texto.chop(1);
        if (texto.endsWith(QLatin1Char(',')))
            texto.chop(1);
    }
    return texto;
}

// Wraps the out-parameter form so it can be used inside an expression.
QString Campo10(const QString& texto)
{
    QString campo;
    TPreFaturamento::Campo10(texto, campo);
    return campo;
}

// The first row only, keyed by upper-case field name; an empty dataset gives an empty hash, so
// every Valor on it returns empty text.
QVariantHash Linha(TKxDataSet* dados)
{
    QVariantHash linha;
    if (dados->IsEmpty())
        return linha;
    for (int i = 0; i < dados->FieldCount(); ++i)
        linha.insert(dados->Fields(i)->FieldName().toUpper(), dados->Fields(i)->Value());
    return linha;
}

}  // namespace impressaoresumoprefaturamento

TImpressaoResumoPreFaturamento::TImpressaoResumoPreFaturamento()
    : m_contratos(std::make_unique<TKxClientDataSet>()), m_itens(std::make_unique<TKxClientDataSet>())
{
    using namespace impressaoresumoprefaturamento;
    m_contratos->FieldDefs() = {Def("fk_CliFor", ftInteger),         Def("Nome", ftString, 50),
                                Def("NumeroContrato", ftString, 20), Def("DataFaturamento", ftDate),
                                Def("fk_ContratoServico", ftInteger), Def("fk_PreFaturamento", ftInteger),
                                Def("obs", ftMemo)};
    m_contratos->CreateDataSet();
    // Indexed on the contract number that CarregaTabelas locates by.
    m_contratos->SetIndexFieldNames(QStringLiteral("NumeroContrato"));
    m_itens->FieldDefs() = {Def("NumeroContrato", ftString, 20),
                            Def("fk_ContratoServico", ftInteger),
                            Def("QtdeControleFaturar", ftBCD, 4, 18),
                            Def("QtdeControleUnitFaturar", ftBCD, 4, 18),
                            Def("PrecoUnitario", ftBCD, 4, 18),
                            Def("Qtde", ftBCD, 4, 18),
                            Def("TotalItem", ftBCD, 4, 18),
                            Def("DescricaoRed", ftString, 60),
                            Def("Descricao", ftString, 1000),
                            Def("DataUltimoFaturamento", ftDate),
                            Def("DataEntrada", ftDate),
                            Def("DataSaida", ftDate),
                            Def("DataFaturamento", ftDate),
                            Def("fk_Equipamento", ftString, 15),
                            Def("fk_Produto", ftString, 30)};
    m_itens->CreateDataSet();
    // Default address lookup: opens the contract's address query and returns its first row, or an
    // empty hash when there is none.
    DadosContrato = [](int contrato) {
        std::unique_ptr<TKxDataSet> dados = TPreFaturamentoFacade::SqlEnderecosContrato(contrato).CriaQuery();
        dados->Open();
        return Linha(dados.get());
    };
    // Default note-number lookup: the query's first value, trimmed, or an empty string when it is
    // null.
    NumeroNota = [](int preFaturamento) {
        const QVariant numero = TPreFaturamentoFacade::SqlNumerosNota(preFaturamento).PrimeiroValor();
        return numero.isNull() ? QString() : numero.toString().trimmed();
    };
}

TImpressaoResumoPreFaturamento::~TImpressaoResumoPreFaturamento() = default;

void TImpressaoResumoPreFaturamento::CarregaTabelas(TKxClientDataSet* origem)
{
    using namespace impressaoresumoprefaturamento;
    m_contratos->EmptyDataSet();
    // Any filter left by a previous print is lifted before the items are emptied and refilled.
    m_itens->SetFiltered(false);
    m_itens->EmptyDataSet();
    const auto campo = [&](const char* nome) { return origem->FieldByName(QString::fromLatin1(nome)); };
    for (origem->First(); !origem->Eof(); origem->Next()) {
        const QString numero = campo("NUMERO")->AsString();
        // Only the first source row of each contract number creates the contract row. Later rows
        // with that number only add items, so their contract fields are not read.
        if (!m_contratos->Locate(QStringLiteral("NumeroContrato"), numero, 0)) {
            m_contratos->Append();
            m_contratos->FieldByName(QStringLiteral("fk_CliFor"))->SetValue(campo("FK_CLIFOR")->Value());
            m_contratos->FieldByName(QStringLiteral("Nome"))->SetAsString(campo("NOME")->AsString().left(50));
            m_contratos->FieldByName(QStringLiteral("NumeroContrato"))->SetAsString(numero);
            m_contratos->FieldByName(QStringLiteral("DataFaturamento"))->SetValue(campo("DATAFATURAMENTO")->Value());
            m_contratos->FieldByName(QStringLiteral("fk_ContratoServico"))
                ->SetValue(campo("FK_CONTRATOSERVICO")->Value());
            m_contratos->FieldByName(QStringLiteral("fk_PreFaturamento"))->SetValue(campo("PK_PREFATURAMENTO")->Value());
            m_contratos->FieldByName(QStringLiteral("obs"))->SetValue(campo("OBS")->Value());
            m_contratos->Post();
        }
        m_itens->Append();
        m_itens->FieldByName(QStringLiteral("NumeroContrato"))->SetAsString(numero);
        m_itens->FieldByName(QStringLiteral("fk_ContratoServico"))->SetValue(campo("FK_CONTRATOSERVICO")->Value());
        // Copied by the same name: null values are cleared, text is trimmed and cut to the target
        // size, and anything else is copied as it is.
        for (const char* nome : {"QtdeControleFaturar", "QtdeControleUnitFaturar", "PrecoUnitario", "Qtde",
                                 "TotalItem", "DescricaoRed", "Descricao", "DataUltimoFaturamento",
                                 "DataFaturamento", "fk_Equipamento", "fk_Produto"}) {
            const TKxField* f = campo(nome);
            TKxField* destino = m_itens->FieldByName(QString::fromLatin1(nome));
            if (f->IsNull())
                destino->Clear();
            else if (destino->DataType() == ftString)
                destino->SetAsString(f->AsString().trimmed().left(destino->Size()));
            else
                destino->SetValue(f->Value());
        }
        // The equipment dates come from differently named source columns.
        m_itens->FieldByName(QStringLiteral("DataEntrada"))->SetValue(campo("DATAENTRADAEQUIPAMENTO")->Value());
        m_itens->FieldByName(QStringLiteral("DataSaida"))->SetValue(campo("DATASAIDAEQUIPAMENTO")->Value());
        m_itens->Post();
    }
    // Leaves the cursor on the first contract.
    m_contratos->First();
}

void TImpressaoResumoPreFaturamento::FiltraItens()
{
    // With no contracts the filter still applies, with the key "0"; the key is compared as quoted
    // text.
    const QString chave = m_contratos->IsEmpty()
                              ? QStringLiteral("0")
                              : m_contratos->FieldByName(QStringLiteral("fk_ContratoServico"))->AsString();
    m_itens->SetFilter(QStringLiteral("FK_ContratoServico = '") + chave + QStringLiteral("'"));
    m_itens->SetFiltered(true);
}

void TImpressaoResumoPreFaturamento::PeriodoFaturado(const QDate& ultimoFaturamento, const QDate& saida,
                                                     const QDate& entrada, const QDate& faturamento, QDate& inicio,
                                                     QDate& fim)
{
    // The start is the day after the last billing, else the equipment's exit date, else the
    // billing date. The end is the entry date, else the billing date. Example: a last billing on
    // day 10 with no entry date gives day 11 up to the billing date.
    inicio = ultimoFaturamento.isValid() ? ultimoFaturamento.addDays(1) : saida.isValid() ? saida : faturamento;
    fim = entrada.isValid() ? entrada : faturamento;
}

int TImpressaoResumoPreFaturamento::ColunaCentro(const QString& texto)
{
    // Halves round away from zero: 20 characters give column 30, and 21 give 29.5 and so 30; text
    // longer than 80 gives a negative column.
    return int(std::lround((80 - texto.size()) / 2.0));
}

void TImpressaoResumoPreFaturamento::Escreve(int linha, int coluna, const QString& texto)
{
    m_impressora->Escreve(linha, coluna, texto, {});
}

void TImpressaoResumoPreFaturamento::Cabecalho()
{
    using namespace impressaoresumoprefaturamento;
    // Starts a new page and counts it; the count restarts for each contract because Imprime zeroes
    // it.
    m_impressora->NovaPagina();
    ++m_pagina;
    // An initialization control is sent before any text of the page.
    m_impressora->Escreve(0, 0, QString(), {etInicializacao});
    const QString nome = Valor(Empresa, "NomeEmpresa").trimmed();
    Escreve(1, ColunaCentro(nome), nome);
    Escreve(2, 29, QStringLiteral("Resumo de Faturamento"));
    Escreve(2, 73, QStringLiteral("Pag: ") + QString::number(m_pagina));
    Escreve(3, 1, kPontos);
    // Rows 1 to 3 are the header, so items on later pages start two rows below, at row 5.
    m_linha = 3;
}

void TImpressaoResumoPreFaturamento::Contrato()
{
    using namespace impressaoresumoprefaturamento;
    // Addresses and note number come through the DadosContrato and NumeroNota callables, keyed by
    // the current contract row.
    const QVariantHash d = DadosContrato(m_contratos->FieldByName(QStringLiteral("fk_ContratoServico"))->AsInteger());
    const QString nota = NumeroNota(m_contratos->FieldByName(QStringLiteral("fk_PreFaturamento"))->AsInteger());
    // The block is written at fixed rows 4 to 29, so it must follow Cabecalho on the contract's
    // first page.
    Escreve(4, 1, QStringLiteral("Cliente.: ") + m_contratos->FieldByName(QStringLiteral("Nome"))->AsString());
    Escreve(5, 1, QStringLiteral("Contrato: ") + m_contratos->FieldByName(QStringLiteral("NumeroContrato"))->AsString());
    Escreve(5, 30, QStringLiteral("N. Nota: ") + nota);
    Escreve(6, 1, kPontos);
    Escreve(7, 1, QStringLiteral("Faturamento:"));
    Escreve(9, 1, QStringLiteral("Endereco....: ") + Valor(d, "EnderecoFat") + QStringLiteral("  ")
                      + Valor(d, "ComplementoFat"));
    Escreve(10, 1, QStringLiteral("Bairro......: ") + Valor(d, "BairroFat"));
    Escreve(10, 40, QStringLiteral("UF : ") + Valor(d, "UFFat"));
    Escreve(10, 50, QStringLiteral("CEP : ") + KxFormatMaskText(kMascaraCep, Valor(d, "CepFat")));
    Escreve(11, 1, QStringLiteral("Cidade......: ") + Valor(d, "MunicipioFat"));
    const QString documento = Valor(d, "CPFFat").trimmed();
    // A document of fewer than 12 characters prints as a CPF and anything longer as a CGC: 11
    // digits take the first mask, 14 the second.
    if (documento.size() < 12)
        Escreve(12, 1, QStringLiteral("CPF.........: ")
                           + KxFormatMaskText(QStringLiteral("!999\\.999\\.999\\-99;0;"), documento));
    else
        Escreve(12, 1, QStringLiteral("CGC.........: ")
                           + KxFormatMaskText(QStringLiteral("!99\\.999\\.999\\/9999\\-99;0;"), documento));
    Escreve(12, 40, QStringLiteral("Insc.Estadual : ") + Valor(d, "IEFat"));
    Escreve(13, 1, QStringLiteral("L.obra......: ") + Valor(d, "LocalEntrega"));
    Escreve(14, 1, QStringLiteral("Contato.....: ") + Valor(d, "ContatoNome"));
    Escreve(14, 40, QStringLiteral("Fone ...:")
                        + KxFormatMaskText(QStringLiteral("(99) 9999-9999;0;"), Valor(d, "ContatoFone")));
    Escreve(15, 1, kPontos);
    Escreve(16, 1, QStringLiteral("Cobranca:"));
    Escreve(18, 1, QStringLiteral("Endereco....: ") + Valor(d, "EnderecoCob"));
    Escreve(19, 1, QStringLiteral("Bairro......: ") + Valor(d, "BairroCob"));
    Escreve(19, 40, QStringLiteral("UF : ") + Valor(d, "UFCob"));
    Escreve(19, 50, QStringLiteral("CEP : ") + KxFormatMaskText(kMascaraCep, Valor(d, "CepCob")));
    Escreve(20, 1, QStringLiteral("Cidade......: ") + Valor(d, "MunicipioCob"));
    Escreve(21, 1, kPontos);
    Escreve(22, 1, QStringLiteral("Endereco p/ envio de Nota Fiscal:"));
    Escreve(24, 1, QStringLiteral("Endereco....: ") + Valor(d, "EnderecoEnt"));
    Escreve(25, 1, QStringLiteral("Bairro......: ") + Valor(d, "BairroEnt"));
    Escreve(25, 40, QStringLiteral("UF : ") + Valor(d, "UFEnt"));
    Escreve(25, 50, QStringLiteral("CEP : ") + KxFormatMaskText(kMascaraCep, Valor(d, "CepEnt")));
    Escreve(26, 1, QStringLiteral("Cidade......: ") + Valor(d, "MunicipioEnt"));
    Escreve(27, 1, kPontos);
    Escreve(28, 1, QStringLiteral("Qde"));
    Escreve(28, 23, QStringLiteral("Descrição"));
    Escreve(28, 53, QStringLiteral("Hr/Qde"));
    Escreve(28, 61, QStringLiteral("Vl.Hr R$"));
    Escreve(28, 70, QStringLiteral("Vl.Total R$"));
    Escreve(29, 1, kPontos);
    // Items start two rows below this, at row 31.
    m_linha = 29;
}

void TImpressaoResumoPreFaturamento::Item()
{
    using namespace impressaoresumoprefaturamento;
    const auto campo = [&](const char* nome) { return m_itens->FieldByName(QString::fromLatin1(nome)); };
    TKxDecimal quantidadeUnit, precoUnit;
    const TKxDecimal controle = campo("QtdeControleFaturar")->AsBCD();
    // Unit quantity and price are shown only when the control quantity is positive; otherwise they
    // stay default-built.
    if (controle.Sign() > 0) {
        quantidadeUnit = campo("QtdeControleUnitFaturar")->AsBCD();
        precoUnit = campo("PrecoUnitario")->AsBCD();
    }
    // The equipment code is preferred; the product code is used only when it is blank.
    QString codigo = campo("fk_Equipamento")->AsString().trimmed();
    if (codigo.isEmpty())
        codigo = campo("fk_Produto")->AsString().trimmed();
    const QString texto = codigo + QStringLiteral(" - ") + campo("Descricao")->AsString().left(40);
    const TKxDecimal total = campo("TotalItem")->AsBCD();
    // Every item's total is added, whatever its control quantity.
    m_totalContrato = m_totalContrato + total;
    QDate inicio, fim;
    // With a zero control the dates stay invalid and the period row prints both dates empty. A
    // negative control still computes the period, though it shows no unit values.
    if (!controle.IsZero())
        PeriodoFaturado(Data(campo("DataUltimoFaturamento")), Data(campo("DataSaida")), Data(campo("DataEntrada")),
                        Data(campo("DataFaturamento")), inicio, fim);

    // An item takes the row two below the cursor plus the period row after it. When that first row
    // would reach the footer row, the page is closed and a new header printed, and the item goes
    // on row 5.
    if (m_linha + 2 >= kUltimaLinha) {
        Rodape();
        Cabecalho();
    }
    m_linha += 2;
    Escreve(m_linha, 1, Numero(campo("Qtde")->AsBCD()));
    Escreve(m_linha, 3, texto);
    Escreve(m_linha, 53, FormatQuantity(quantidadeUnit.ToDouble()));
    Escreve(m_linha, 64, FormatByMask(QStringLiteral("###,##0.00"), precoUnit.ToDouble()));
    Escreve(m_linha, 70, Campo10(FormatByMask(QStringLiteral("###,###,##0.00"), total.ToDouble())));
    ++m_linha;
    Escreve(m_linha, 2, QStringLiteral("    Item acima faturado no  período de:   ")
                            + inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("   a   ")
                            + fim.toString(QStringLiteral("dd/MM/yyyy")));
}

void TImpressaoResumoPreFaturamento::Total()
{
    using namespace impressaoresumoprefaturamento;
    ++m_linha;
    Escreve(m_linha, 1, kPontos);
    m_linha += 2;
    Escreve(m_linha, 68,
            QStringLiteral("R$ ") + Campo10(FormatByMask(QStringLiteral("###,###,##0.00"), m_totalContrato.ToDouble())));
}

void TImpressaoResumoPreFaturamento::Observacao()
{
    const QString obs = m_contratos->FieldByName(QStringLiteral("obs"))->AsString();
    if (obs.isEmpty())
        return;
    QString texto = obs;
    // Windows line ends are turned into single line feeds first, so no carriage return is left at
    // the end of a split line.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& linha : texto.split(QLatin1Char('\n'))) {
        // Each note line checks for the footer row before moving down one row.
        if (m_linha + 1 >= kUltimaLinha) {
            Rodape();
            Cabecalho();
        }
        ++m_linha;
        Escreve(m_linha, 10, linha);
    }
}

void TImpressaoResumoPreFaturamento::Rodape()
{
    using namespace impressaoresumoprefaturamento;
    const QString fone = QStringLiteral("(9999)9999-9999;0;");
    // The footer fills rows kUltimaLinha to kUltimaLinha + 2 with the company address and phones,
    // then the page is sent to print.
    Escreve(kUltimaLinha, 20,
            Valor(Empresa, "Endereco") + QStringLiteral(",") + Valor(Empresa, "Numero") + QStringLiteral("   ")
                + Valor(Empresa, "Bairro") + Valor(Empresa, "Municipio") + QStringLiteral(" - ")
                + Valor(Empresa, "FK_UF"));
    Escreve(kUltimaLinha + 1, 20,
            QStringLiteral("FONE:") + KxFormatMaskText(fone, Valor(Empresa, "Telefone")) + Valor(Empresa, "Ramal")
                + QStringLiteral(" FAX  : ") + KxFormatMaskText(fone, Valor(Empresa, "Fax")));
    Escreve(kUltimaLinha + 2, 20, QString());
    m_impressora->Imprime();
}

void TImpressaoResumoPreFaturamento::Imprime(TKxPrinterText& impressora, const QList<int>& contratos)
{
    // Every helper writes through this pointer, which is set only here, so the helpers are meant
    // to run inside Imprime.
    m_impressora = &impressora;
    impressora.SetLinhas(kLinhasPagina);
    impressora.EjectWhenEndPage = true;
    m_itens->SetFiltered(false);
    // Only contracts whose key is in the list are printed. Each starts from a fresh page count and
    // total, in this order: header, address block, items, total, note, footer.
    for (m_contratos->First(); !m_contratos->Eof(); m_contratos->Next()) {
        if (!contratos.contains(m_contratos->FieldByName(QStringLiteral("fk_ContratoServico"))->AsInteger()))
            continue;
        m_pagina = 0;
        m_totalContrato = TKxDecimal();
        Cabecalho();
        Contrato();
        // FiltraItens reads the current contract row, so it runs after the loop has moved to that
        // row and before the items are walked.
        FiltraItens();
        for (m_itens->First(); !m_itens->Eof(); m_itens->Next())
            Item();
        Total();
        Observacao();
        Rodape();
    }
    // The filter is lifted again so later code sees every item.
    m_itens->SetFiltered(false);
}
