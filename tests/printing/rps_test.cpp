// The RPS of a service note: the note's print data sets copied into one flat
// table, the summary line of an item-history note, the masks of document,
// postal code and telephone, and the receipt written as a PDF.
#include "dmimpressaofiscalprint.h"
#include "kovareports.h"
#include "impressaofiscalprinthandle.h"
#include "ravereporthandle.h"
#include "relatorio.h"

#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxwaitsink.h"
#include "poppler.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

TKxFieldDef Def(const char* nome, TFieldType tipo, int tamanho = 0, int precisao = 0)
{
    // Size and Precision default to 0, which suits the date and timestamp fields that need
    // neither.
    TKxFieldDef d;
    d.Name = QString::fromLatin1(nome);
    d.DataType = tipo;
    d.Size = tamanho;
    d.Precision = precisao;
    return d;
}

QString PdfTexto(const QString& arquivo)
{
    // -layout keeps each printed row on one text line, UTF-8 lets accented words match, and "-"
    // sends the text to standard output, which Poppler returns.
    return Poppler(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), arquivo, QStringLiteral("-")});
}

QStringList LinhasCom(const QString& texto, const QString& agulha)
{
    QStringList linhas;
    // simplified() collapses the column spacing from -layout into single spaces, which the
    // expected lines in the tests assume.
    for (const QString& linha : texto.split(QLatin1Char('\n')))
        if (linha.contains(agulha))
            linhas << linha.simplified();
    return linhas;
}

// All values are text for SetAsString. bruto fills both the gross total and the net total.
struct TServico {
    const char* descricao;
    const char* quantidade;
    const char* unitario;
    const char* bruto;
};

// The note's print data as the layout print hands it over, on a database
// whose company 1 is the session company.
class RpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Company 1 gets the telephone, address and postal code that the receipt prints, and the
        // session is then pointed at company 1.
        m_db.Execute({QStringLiteral("UPDATE ALLEMPRESAS SET telefone = '1133334444', endereco = 'RUA DA EMPRESA', "
                                     "cep = '01001000' WHERE PK_EMPRESAS = 1")});
        RunTimeSession()->SetCompany(1);

        // The header is one record. rg_ie_cliente, comercial_ccm, DTEmissaoNFE, numeronfe,
        // CodVerificacao and HistoricoItem stay null until a test sets them through AlteraNota.
        m_nota.FieldDefs() = {Def("numero", ftString, 20), Def("data_emissao", ftDate),
                              Def("nome_cliente", ftString, 60), Def("cnpj_cpf_cliente", ftString, 20),
                              Def("comercial_endereco", ftString, 60), Def("comercial_numero", ftString, 10),
                              Def("comercial_complemento", ftString, 60), Def("comercial_bairro", ftString, 40),
                              Def("comercial_cep", ftString, 10), Def("comercial_municipio", ftString, 40),
                              Def("comercial_uf", ftString, 2), Def("rg_ie_cliente", ftString, 20),
                              Def("comercial_ccm", ftString, 20), Def("aliquota_iss", ftBCD, 2, 18),
                              Def("valor_iss", ftBCD, 2, 18), Def("total_geral", ftBCD, 2, 18),
                              Def("DTEmissaoNFE", ftTimeStamp), Def("numeronfe", ftString, 8),
                              Def("CodVerificacao", ftString, 8), Def("Nome_Empresa", ftString, 60),
                              Def("HistoricoItem", ftString, 200)};
        m_nota.CreateDataSet();
        m_nota.Append();
        Set(m_nota, "numero", QStringLiteral("000123"));
        m_nota.FieldByName(QStringLiteral("data_emissao"))->SetAsDate(QDate(2026, 12, 14));
        Set(m_nota, "nome_cliente", QStringLiteral("CLIENTE SERVICOS LTDA"));
        Set(m_nota, "cnpj_cpf_cliente", QStringLiteral("12345678000195"));
        Set(m_nota, "comercial_endereco", QStringLiteral("RUA DAS FLORES"));
        Set(m_nota, "comercial_numero", QStringLiteral("45"));
        Set(m_nota, "comercial_complemento", QStringLiteral("SALA 2"));
        Set(m_nota, "comercial_bairro", QStringLiteral("CENTRO"));
        Set(m_nota, "comercial_cep", QStringLiteral("13010200"));
        Set(m_nota, "comercial_municipio", QStringLiteral("CAMPINAS"));
        Set(m_nota, "comercial_uf", QStringLiteral("SP"));
        Set(m_nota, "aliquota_iss", QStringLiteral("5.00"));
        Set(m_nota, "valor_iss", QStringLiteral("25.00"));
        Set(m_nota, "total_geral", QStringLiteral("500.00"));
        Set(m_nota, "Nome_Empresa", QStringLiteral("PRESTADORA EXEMPLO"));
        m_nota.Post();

        // One CFOP row is used, and its description appears on the receipt.
        m_cfops.FieldDefs() = {Def("cfop", ftString, 4), Def("CFOP_descricao", ftString, 50)};
        m_cfops.CreateDataSet();
        m_cfops.Append();
        Set(m_cfops, "cfop", QStringLiteral("5933"));
        Set(m_cfops, "CFOP_descricao", QStringLiteral("PRESTACAO DE SERVICO"));
        m_cfops.Post();

        m_obs.FieldDefs() = {Def("observacao", ftString, 300)};
        m_obs.CreateDataSet();
        m_obs.Append();
        Set(m_obs, "observacao", QStringLiteral("SERVICO PRESTADO NO LOCAL"));
        m_obs.Post();

        // The items table starts empty, and each test fills it through Servicos.
        m_itens.FieldDefs() = {Def("descricao", ftString, 400), Def("quantidade", ftBCD, 4, 18),
                               Def("valor_unitario", ftBCD, 4, 18), Def("valor_total_bruto", ftBCD, 2, 18),
                               Def("valor_total_liquido", ftBCD, 2, 18), Def("Cod_Servico", ftString, 10)};
        m_itens.CreateDataSet();
    }

    static void Set(TKxClientDataSet& ds, const char* campo, const QString& valor)
    {
        // Every type, including the BCD and date fields, is set from text. Numbers use a dot for
        // decimals, as in "300.00".
        ds.FieldByName(QString::fromLatin1(campo))->SetAsString(valor);
    }

    void Servicos(std::initializer_list<TServico> linhas)
    {
        for (const TServico& s : linhas) {
            m_itens.Append();
            // Descriptions are read as UTF-8 so accented names survive. The numbers are plain
            // ASCII.
            Set(m_itens, "descricao", QString::fromUtf8(s.descricao));
            Set(m_itens, "quantidade", QString::fromLatin1(s.quantidade));
            Set(m_itens, "valor_unitario", QString::fromLatin1(s.unitario));
            Set(m_itens, "valor_total_bruto", QString::fromLatin1(s.bruto));
            Set(m_itens, "valor_total_liquido", QString::fromLatin1(s.bruto));
            Set(m_itens, "Cod_Servico", QStringLiteral("0107"));
            m_itens.Post();
        }
    }

    void AlteraNota(const char* campo, const QVariant& valor)
    {
        // The cursor moves to the note's only record before Edit, so the change lands on it. A
        // null QVariant clears the field.
        m_nota.First();
        m_nota.Edit();
        m_nota.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
        m_nota.Post();
    }

    // In the order the note print hands the data sets over.
    void Carrega(TDMImpressaoFiscalPrint& dm)
    {
        dm.CarregaDados(&m_nota, QStringLiteral("Dados da Nota"));
        dm.CarregaDados(&m_cfops, QStringLiteral("CFOPS DA NOTA"));
        dm.CarregaDados(&m_obs, QStringLiteral("OBSERVACOES"));
        dm.CarregaDados(&m_itens, QStringLiteral("ITENS_SERVICOS"));
    }

    QString GeraTexto(TDMImpressaoFiscalPrint& dm, const QString& nome)
    {
        // EXPECT_TRUE is used so that PdfTexto still runs when GeraPDF fails, and the failure
        // shows whatever text was read.
        const QString arquivo = Pasta() + QLatin1Char('/') + nome;
        EXPECT_TRUE(dm.GeraPDF(arquivo));
        return PdfTexto(arquivo);
    }

    static QString Pasta()
    {
        // The folder is created on each call. mkpath also succeeds when the folder already exists.
        const QString pasta = TKxTestDatabase::WorkDir() + QStringLiteral("/rps");
        QDir().mkpath(pasta);
        return pasta;
    }

    // m_db is declared before the data sets, so it is constructed first and SetUp can update the
    // database.
    TKxTestDatabase m_db;
    TKxClientDataSet m_nota, m_cfops, m_obs, m_itens;
};

TEST_F(RpsTest, ReciboComTresServicos)
{
    // 300 + 100 + 100 = 500.00, which matches total_geral on the note.
    Servicos({{"MANUTENÇÃO MENSAL", "1", "300", "300.00"},
              {"VISITA TÉCNICA", "2", "50", "100.00"},
              {"TREINAMENTO", "4", "25", "100.00"}});
    TDMImpressaoFiscalPrint dm;
    Carrega(dm);
    // Tabela is the flat table: one row per item, with the header fields copied onto each row.
    TKxClientDataSet* tabela = dm.Handle()->Tabela();
    ASSERT_EQ(tabela->RecordCount(), 3);
    // Header values repeat on every row; the address is joined.
    for (tabela->First(); !tabela->Eof(); tabela->Next()) {
        EXPECT_EQ(tabela->FieldByName(QStringLiteral("numero"))->AsString(), QStringLiteral("000123"));
        EXPECT_EQ(tabela->FieldByName(QStringLiteral("endereco_final"))->AsString(),
                  QStringLiteral("RUA DAS FLORES, 45 - SALA 2"));
        EXPECT_EQ(tabela->FieldByName(QStringLiteral("cod_servico"))->AsString(), QStringLiteral("0107"));
        // DTEmissaoNFE is never set in this test, so its copy stays null.
        EXPECT_TRUE(tabela->FieldByName(QStringLiteral("dtemissaonfe"))->IsNull());
    }

    const QString texto = GeraTexto(dm, QStringLiteral("tres.pdf"));
    EXPECT_TRUE(texto.contains(QStringLiteral("R. P. S."))) << texto.toStdString();
    // The generic report title text must not be printed on this receipt.
    EXPECT_FALSE(texto.contains(QStringLiteral("Nome do Relat")));
    // The quantity prints with two decimals, the unit value with three and the total with two, all
    // with a comma as the decimal mark.
    EXPECT_EQ(LinhasCom(texto, QStringLiteral("MANUTENÇÃO")), QStringList{QStringLiteral("MANUTENÇÃO MENSAL 1,00 300,000 300,00")});
    EXPECT_EQ(LinhasCom(texto, QStringLiteral("VISITA")), QStringList{QStringLiteral("VISITA TÉCNICA 2,00 50,000 100,00")});
    EXPECT_EQ(LinhasCom(texto, QStringLiteral("TREINAMENTO")), QStringList{QStringLiteral("TREINAMENTO 4,00 25,000 100,00")});
    EXPECT_EQ(LinhasCom(texto, QStringLiteral("Total Serviços:")), QStringList{QStringLiteral("Total Serviços: 500,000")});
    EXPECT_EQ(LinhasCom(texto, QStringLiteral("Total da Nota:")), QStringList{QStringLiteral("Total da Nota: 500,00")});
    // Fourteen digits of the client's document are masked as a CNPJ, eight of the postal code as a
    // CEP, and ten of the company's telephone with its area code.
    EXPECT_TRUE(texto.contains(QStringLiteral("12.345.678/0001-95")));
    EXPECT_TRUE(texto.contains(QStringLiteral("13010-200")));
    EXPECT_TRUE(texto.contains(QStringLiteral("(11)3333-4444")));  // the issuing company's telephone
    EXPECT_TRUE(texto.contains(QStringLiteral("SERVICO PRESTADO NO LOCAL")));
    EXPECT_TRUE(texto.contains(QStringLiteral("PRESTACAO DE SERVICO")));
    EXPECT_TRUE(texto.contains(QStringLiteral("14/12/2026")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Informações da Nota Fiscal Eletrônica")));
}

// A note with an item-history text prints one line described by it: the
// quantities and totals summed, the unit value the gross total over the
// quantity, and quantity × unit value the gross total.
TEST_F(RpsTest, LinhaResumoDoHistorico)
{
    // Each case holds the items, then the summary row's stored quantity, unit value and gross
    // total as four-decimal text, then the expected PDF line.
    const struct {
        std::initializer_list<TServico> servicos;
        const char* quantidade;
        const char* unitario;
        const char* total2;
        const char* linhaPdf;
    } casos[] = {
        {{{"A", "1", "300", "300.00"}, {"B", "2", "50", "100.00"}, {"C", "4", "25", "100.00"}},
         "7.0000", "71.4286", "500.0000", "CONSULTORIA DO MÊS 7,00 71,429 500,00"},
        {{{"A", "0", "10", "10.00"}, {"B", "0", "5", "5.00"}}, "0.0000", "0.0000", "15.0000",
         "CONSULTORIA DO MÊS 0,00 0,000 15,00"},
    };
    // First case: quantity 1 + 2 + 4 = 7, gross 500, unit 500 / 7 = 71.4286, printed as 71,429.
    // Second case: quantity 0 gives unit 0 and total 10 + 5 = 15.
    int n = 0;
    for (const auto& caso : casos) {
        // m_itens is shared across iterations, so the table is emptied before each case's items
        // are added.
        m_itens.EmptyDataSet();
        Servicos(caso.servicos);
        AlteraNota("HistoricoItem", QStringLiteral("CONSULTORIA DO MÊS"));
        TDMImpressaoFiscalPrint dm;
        Carrega(dm);
        TKxClientDataSet* tabela = dm.Handle()->Tabela();
        // The history text folds all items into one line.
        ASSERT_EQ(tabela->RecordCount(), 1);
        tabela->First();
        EXPECT_EQ(tabela->FieldByName(QStringLiteral("descricao_reduzida"))->AsString(), QStringLiteral("CONSULTORIA DO MÊS"));
        EXPECT_EQ(tabela->FieldByName(QStringLiteral("quantidade"))->AsString(), QString::fromLatin1(caso.quantidade));
        EXPECT_EQ(tabela->FieldByName(QStringLiteral("valor_unitario"))->AsString(), QString::fromLatin1(caso.unitario));
        EXPECT_EQ(tabela->FieldByName(QStringLiteral("valor_total2"))->AsString(), QString::fromLatin1(caso.total2));
        // The header values reach the summary line too.
        EXPECT_EQ(tabela->FieldByName(QStringLiteral("nome_cliente"))->AsString(), QStringLiteral("CLIENTE SERVICOS LTDA"));
        // n gives each case its own PDF, so no case reads another case's file.
        const QString texto = GeraTexto(dm, QStringLiteral("resumo%1.pdf").arg(n++));
        EXPECT_EQ(LinhasCom(texto, QStringLiteral("CONSULTORIA")), QStringList{QString::fromUtf8(caso.linhaPdf)});
    }
}

// Masks of the client's document: eleven characters are a CPF; a value
// already masked is masked once; any other length prints as typed.
TEST_F(RpsTest, MascaraDoDocumento)
{
    Servicos({{"SERVICO", "1", "10", "10.00"}});
    const struct {
        const char* documento;
        const char* impresso;
    } casos[] = {
        {"12345678909", "123.456.789-09"},
        {"123.456.789-09", "123.456.789-09"},
        {"12345678000195", "12.345.678/0001-95"},
        {"12.345.678/0001-95", "12.345.678/0001-95"},
        {"12ABC34501DE35", "12.ABC.345/01DE-35"},
        {"EX12345", "EX12345"},
    };
    int n = 0;
    for (const auto& caso : casos) {
        AlteraNota("cnpj_cpf_cliente", QString::fromLatin1(caso.documento));
        TDMImpressaoFiscalPrint dm;
        Carrega(dm);
        const QString texto = GeraTexto(dm, QStringLiteral("doc%1.pdf").arg(n++));
        const QStringList linhas = LinhasCom(texto, QStringLiteral("CNPJ:"));
        ASSERT_EQ(linhas.size(), 1) << texto.toStdString();
        // endsWith checks that the label and the masked value close the line.
        EXPECT_TRUE(linhas.first().endsWith(QStringLiteral("CNPJ: ") + QString::fromLatin1(caso.impresso)))
            << linhas.first().toStdString();
        // Printing twice formats the same value, not the formatted one again.
        EXPECT_TRUE(GeraTexto(dm, QStringLiteral("doc%1b.pdf").arg(n)).contains(QString::fromLatin1(caso.impresso)));
    }
}

// The issuing company's telephone and the client's postal code under their
// masks; a mobile number keeps all eleven digits; other lengths as typed.
TEST_F(RpsTest, MascaraDoTelefoneECep)
{
    Servicos({{"SERVICO", "1", "10", "10.00"}});
    const struct {
        const char* telefone;
        const char* cep;
        const char* telefoneImpresso;
        const char* cepImpresso;
    } casos[] = {
        {"1133334444", "13010200", "(11)3333-4444", "13010-200"},
        {"11912345678", "13010-200", "(11)91234-5678", "13010-200"},
        {"33334444", "1301", "33334444", "1301"},
    };
    for (const auto& caso : casos) {
        // The telephone comes from the company record in the database, so each case rewrites it
        // and points the session at company 1 again.
        m_db.Execute({QStringLiteral("UPDATE ALLEMPRESAS SET telefone = '%1' WHERE PK_EMPRESAS = 1")
                          .arg(QString::fromLatin1(caso.telefone))});
        RunTimeSession()->SetCompany(1);
        AlteraNota("comercial_cep", QString::fromLatin1(caso.cep));
        // The handle is used directly, without a PDF. FormataCampos applies the masks to the
        // table's fields.
        TImpressaoFiscalPrintHandle handle;
        handle.CarregaDados(&m_nota, QStringLiteral("DADOS DA NOTA"));
        handle.CarregaDados(&m_itens, QStringLiteral("ITENS_SERVICOS"));
        handle.FormataCampos();
        // Eleven digits "11912345678" become (11)91234-5678. An 8-digit telephone and a 4-digit
        // postal code stay as typed, and an already masked postal code is kept.
        EXPECT_EQ(handle.Tabela()->FieldByName(QStringLiteral("telefone"))->AsString(),
                  QString::fromLatin1(caso.telefoneImpresso));
        EXPECT_EQ(handle.Tabela()->FieldByName(QStringLiteral("comercial_cep"))->AsString(),
                  QString::fromLatin1(caso.cepImpresso));
    }
}

TEST_F(RpsTest, EnderecoFinalEDataDaNfe)
{
    Servicos({{"SERVICO", "1", "10", "10.00"}});
    const struct {
        const char* numero;
        const char* complemento;
        const char* esperado;
    } casos[] = {
        {"", "", "RUA DAS FLORES"},
        {"45", "", "RUA DAS FLORES, 45"},
        {"", "FUNDOS", "RUA DAS FLORES - FUNDOS"},
        {"45", "SALA 2", "RUA DAS FLORES, 45 - SALA 2"},
        {"1200", "BLOCO B APARTAMENTO 12", "RUA DAS FLORES, 1200 - BLOCO B APARTAMENTO 12"},
    };
    for (const auto& caso : casos) {
        // An empty case value is stored as null, so the address join sees a missing number or
        // complement instead of empty text.
        AlteraNota("comercial_numero", *caso.numero ? QVariant(QString::fromLatin1(caso.numero)) : QVariant());
        AlteraNota("comercial_complemento", *caso.complemento ? QVariant(QString::fromLatin1(caso.complemento)) : QVariant());
        TImpressaoFiscalPrintHandle handle;
        handle.CarregaDados(&m_nota, QStringLiteral("DADOS DA NOTA"));
        handle.CarregaDados(&m_itens, QStringLiteral("ITENS_SERVICOS"));
        // The number is joined with ", " and the complement with " - ", each only when present. No
        // FormataCampos call is needed for this field.
        EXPECT_EQ(handle.Tabela()->FieldByName(QStringLiteral("endereco_final"))->AsString(),
                  QString::fromLatin1(caso.esperado));
    }

    // The issue time, number and verification code must print together on one line, in this order.
    AlteraNota("DTEmissaoNFE", QDateTime(QDate(2026, 12, 14), QTime(10, 30)));
    AlteraNota("numeronfe", QStringLiteral("4521"));
    AlteraNota("CodVerificacao", QStringLiteral("AB12CD34"));
    TDMImpressaoFiscalPrint dm;
    Carrega(dm);
    const QString texto = GeraTexto(dm, QStringLiteral("nfe.pdf"));
    const QStringList linhas = LinhasCom(texto, QStringLiteral("AB12CD34"));
    ASSERT_EQ(linhas.size(), 1) << texto.toStdString();
    EXPECT_EQ(linhas.first(), QStringLiteral("4521 14/12/2026 10:30:00 AB12CD34"));
}

// A service description longer than a line is printed whole, wrapped.
TEST_F(RpsTest, DescricaoLongaInteira)
{
    // 34 characters × 6 + 16 = 220 characters, more than one printed line but within the
    // 400-character field.
    const QByteArray longa = QByteArray("INSTALACAO E CONFIGURACAO DE REDE ").repeated(6) + "FIM DA DESCRICAO";
    Servicos({{longa.constData(), "1", "10", "10.00"}});
    TDMImpressaoFiscalPrint dm;
    Carrega(dm);
    const QString texto = GeraTexto(dm, QStringLiteral("longa.pdf"));
    // Exactly six occurrences means nothing was cut and no wrapped piece was printed twice.
    EXPECT_EQ(texto.count(QStringLiteral("CONFIGURACAO")), 6);
    EXPECT_TRUE(texto.contains(QStringLiteral("FIM DA DESCRICAO")));
}

// Without data handed in nothing is printed or written; a data set that is
// not open is refused naming it; a failure while copying the lines still
// hides the wait box.
TEST_F(RpsTest, SemDadosEErros)
{
    TDMImpressaoFiscalPrint dm;
    const QString arquivo = Pasta() + QStringLiteral("/vazio.pdf");
    QFile::remove(arquivo);
    // With no data handed in, GeraPDF returns false and leaves no file.
    EXPECT_FALSE(dm.GeraPDF(arquivo));
    EXPECT_FALSE(QFile::exists(arquivo));
    bool impresso = false;
    // The previous hook is kept so it can be restored later. The replacement records that a print
    // happened instead of sending it out.
    const auto anterior = TRelatorio::ImprimeHook;
    TRelatorio::ImprimeHook = [&impresso](const TRelatorioDocumento&) { impresso = true; };
    EXPECT_FALSE(dm.Imprime());
    EXPECT_FALSE(impresso);

    // CreateDataSet is never called on this data set, so it stays closed and loading it must throw
    // a message that names it.
    TKxClientDataSet fechado;
    try {
        dm.CarregaDados(&fechado, QStringLiteral("ITENS_SERVICOS"));
        FAIL();
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("ITENS_SERVICOS"))) << e.Message().toStdString();
    }

    Servicos({{"SERVICO", "1", "10", "10.00"}});
    int abertas = 0;
    // The sink adds one for each wait box opened and subtracts one for each box closed, so a
    // result of 0 means every box that opened was closed.
    const TKxWaitSink sinkAnterior = KxSetWaitSink({[&abertas](const QString&, int) { ++abertas; }, [] {},
                                                    [&abertas] { --abertas; }});
    TKxClientDataSet ruim;
    ruim.FieldDefs() = {Def("descricao", ftString, 10), Def("quantidade", ftString, 20)};
    ruim.CreateDataSet();
    ruim.Append();
    // The quantity here is text holding 17 digits, and loading it must throw.
    ruim.FieldByName(QStringLiteral("quantidade"))->SetAsString(QStringLiteral("99999999999999999"));
    ruim.Post();
    TDMImpressaoFiscalPrint dm2;
    EXPECT_THROW(dm2.CarregaDados(&ruim, QStringLiteral("ITENS_SERVICOS")), EKxError);
    EXPECT_EQ(abertas, 0);
    // The earlier sink is put back so later code doesn't report to this test's counter.
    KxSetWaitSink(sinkAnterior);

    // With data, the print goes to the installed output.
    Carrega(dm);
    // dm had no data before, and Carrega now gives it the four data sets, so Imprime reaches the
    // hook.
    EXPECT_TRUE(dm.Imprime());
    EXPECT_TRUE(impresso);
    TRelatorio::ImprimeHook = anterior;
}

TEST_F(RpsTest, TheHostResolvesAStoredRpsNameAndExportsItsPdfForTheNote)
{
    Servicos({{"MANUTENÇÃO MENSAL", "1", "300", "300.00"}});
    // The print reports are registered with the host so that the stored report name can resolve.
    RegistraRelatoriosImpressao();
    QVariant notaPedida;
    const auto anterior = TDMImpressaoFiscalPrint::CarregaNota;
    // The host's note lookup is replaced: it records the key it is given and then loads the
    // fixture's data sets into the dm.
    TDMImpressaoFiscalPrint::CarregaNota = [&](TDMImpressaoFiscalPrint& dm, const QVariant& nota) {
        notaPedida = nota;
        Carrega(dm);
    };
    const QString arquivo = Pasta() + QStringLiteral("/host.pdf");
    TKovaReports* host = TKovaReports::GetInstance();
    host->LoadFromFile(QStringLiteral("C:\\Rel\\rps.SR"));
    // The PK variable set on the host is the key that CarregaNota must receive.
    host->SetVariable(QStringLiteral("PK"), 4711);
    host->ExportaPDF(arquivo);
    // The instance is reset before the hook is restored, so the next GetInstance starts from a new
    // host.
    TKovaReports::ResetInstance();
    TDMImpressaoFiscalPrint::CarregaNota = anterior;
    EXPECT_EQ(notaPedida.toInt(), 4711);
    EXPECT_TRUE(PdfTexto(arquivo).contains(QStringLiteral("MANUTENÇÃO MENSAL")));
    // Exporting must leave no ".tmp" file next to the PDF.
    EXPECT_FALSE(QFile::exists(arquivo + QStringLiteral(".tmp")));

    // A name no report answers is refused by that name; nothing is written.
    try {
        TKovaReports::GetInstance()->LoadFromFile(QStringLiteral("C:\\Rel\\Pedido.kr"));
        FAIL();
    } catch (const EKxError& e) {
        // The message starts with '-' and names the requested file.
        EXPECT_EQ(e.Message(), QStringLiteral("-Relatório C:\\Rel\\Pedido.kr não disponível nesta instalação."));
    }
    // The reset leaves no host from this test for later tests.
    TKovaReports::ResetInstance();
}

} // namespace
