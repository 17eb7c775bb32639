// The payment instruction of a payable: which checks each modality of the
// layout switches on, what the slip's line or the supplier fill in, and the
// refusals of an inconsistent instruction.
#include "fincpaginstrpagto.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxformattext.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <QMap>
#include <vector>

namespace instrucaopagto_test {

// Bradesco: branch 1234-3, account 0012345-5, our number 12345678901.
const char* const kLinhaBradesco = "23791234059123456789801001234507379840000150000";
const char* const kCodigoBradesco = "23793798400001500001234091234567890100123450";
const char* const kLinhaItau = "34191570070000001234456789000108810000000012345";
const char* const kLinhaBB = "00190000090234567890400012345179615080000003500";
const char* const kLinhaConcessionaria = "836500000010478400480107000000000000012345678903";

// Each modality tagged with the rules one case needs; "17" with none.
const char* const kTabelas =
    "#MODO_PAGAMENTO\n"
    "01 = Credito em conta @CHK_BANCO_FIXO,@CHK_AGENCIA,@CHK_CONTA\n"
    "03 = DOC @CHK_BANCO,@CHK_AGENCIA,@CHK_CONTA,@CHK_INFO_DOC\n"
    "16 = Tributos @CHK_COD_BARRAS,@PAG_TRIBUTOS\n"
    "17 = Sem regra\n"
    "20 = Agencia @CHK_AGENCIA\n"
    "30 = Titulos @CHK_COD_BARRAS\n"
    "31 = Terceiros @CHK_COD_BARRAS,@CHK_BANCO\n"
    "40 = Doc @CHK_INFO_DOC\n"
    "50 = Conta @CHK_CONTA\n";

using TColunas = QMap<QString, QVariant>;

// "message [field,display,severity]" taken apart into message and field.
struct TErro {
    QString Mensagem;
    QString Coluna;
    bool operator==(const TErro& o) const { return Mensagem == o.Mensagem && Coluna == o.Coluna; }
};

void PrintTo(const TErro& erro, std::ostream* os)
{
    *os << erro.Mensagem.toStdString() << " [" << erro.Coluna.toStdString() << "]";
}

std::vector<TErro> Separa(const QStringList& linhas)
{
    std::vector<TErro> erros;
    for (const QString& linha : linhas) {
        const int colchete = linha.lastIndexOf(QLatin1String(" ["));
        erros.push_back({linha.left(colchete), linha.mid(colchete + 2).section(QLatin1Char(','), 0, 0)});
    }
    return erros;
}

class InstrucaoPagto : public ::testing::Test {
protected:
    void SetUp() override
    {
        QStringList comandos;
        for (const char* banco : {"001", "008", "104", "230", "237", "275", "341", "399", "409"})
            comandos << QStringLiteral("UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO) VALUES ('%1', 'BANCO %1')")
                            .arg(QLatin1String(banco));
        comandos << QStringLiteral(
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, BANCO, AGENCIA, AGENCIADIG, "
            "CONTACORRENTE, CONTACORRENTEDIG) VALUES (10, 'FORNECEDOR', '1', 'J', '104', '0652', NULL, ' 12345 ', '6')");
        m_db.Execute(comandos);
        m_layout.CarregaTabelas(QString::fromUtf8(kTabelas));

        m_dados = std::make_unique<TKxDataSet>();
        m_dados->SetConnection(m_db.Connection());
        m_dados->SetCommandText(QStringLiteral("SELECT * FROM FINCPAGINSTRPAGTO WHERE FK_CPAG = :PK_CPAG"));
        m_dados->SetParamByName(QStringLiteral("PK_CPAG"), -1);
        m_dados->Open();
        m_dados->Insert();
        m_instr->SetValidQry(m_dados.get());
        m_instr->Fornecedor = 10;
    }

    void Preenche(const TColunas& colunas)
    {
        for (auto it = colunas.cbegin(); it != colunas.cend(); ++it)
            m_dados->FieldByName(it.key())->SetValue(it.value());
    }

    QString Texto(const char* coluna) const
    {
        TKxField* campo = m_dados->FieldByName(QString::fromLatin1(coluna));
        return campo->IsNull() ? QStringLiteral("<nulo>") : campo->AsString();
    }

    std::vector<TErro> Valida()
    {
        m_instr->ValidateRecord();
        return Separa(m_instr->Errors());
    }

    TKxTestDatabase m_db;
    TKxFormatText m_layout;
    std::unique_ptr<TKxDataSet> m_dados;
    TEntidadeCustom::Ptr<TfinCPagInstrPagto> m_instr = TEntidadeCustom::Create<TfinCPagInstrPagto>();
};

TEST_F(InstrucaoPagto, RegrasDaModalidadeComESemLayout)
{
    struct TCaso {
        bool ComLayout;
        const char* Modalidade;
        // fixed bank, bank, branch, account, DOC, bar code, taxes, utilities
        std::vector<bool> Regras;
    };
    const TCaso casos[] = {
        {false, "01", {false, true, true, true, true, true, true, true}},
        {false, "17", {false, true, true, true, true, true, true, true}},
        {true, "17", {false, false, false, false, false, false, false, false}},
        {true, "01", {true, false, true, true, false, false, false, false}},
        {true, "03", {false, true, true, true, true, false, false, false}},
        {true, "16", {false, false, false, false, false, true, true, false}},
        {true, "99", {false, false, false, false, false, false, false, false}},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(std::string(c.Modalidade) + (c.ComLayout ? " com layout" : " sem layout"));
        m_instr->LayOut = c.ComLayout ? &m_layout : nullptr;
        Preenche({{"MODALIDADEPAGTO", QString::fromLatin1(c.Modalidade)}});
        const std::vector<bool> regras = {m_instr->ExigeBancoFixo(), m_instr->ExigeBanco(),
                                          m_instr->ExigeAgencia(),   m_instr->ExigeConta(),
                                          m_instr->ExigeInfoDoc(),   m_instr->ExigeCodBarras(),
                                          m_instr->PagamentoTributos(), m_instr->PagamentoConsumo()};
        EXPECT_EQ(regras, c.Regras);
    }
}

// A modality the layout tags with no rule keeps only the modality, movement,
// bank register and record checks, whatever else is missing.
TEST_F(InstrucaoPagto, ModalidadeSemRegraSoTemAsChecagensFixas)
{
    m_instr->LayOut = &m_layout;
    Preenche({{"MODALIDADEPAGTO", "17"}});
    EXPECT_EQ(Valida(), (std::vector<TErro>{{"Tipo de Movimento deve ser preenchido!", "TIPOMOVIMENTO"}}));
    EXPECT_EQ(Texto("FK_BANCOS"), QStringLiteral("<nulo>"));  // nothing taken from the supplier

    Preenche({{"TIPOMOVIMENTO", "0"}, {"FK_BANCOS", "999"}});
    EXPECT_EQ(Valida(), (std::vector<TErro>{
                            {"O Banco \"999\" não está cadastrado na tabela de Bancos.", "FK_BANCOS"}}));
}

TEST_F(InstrucaoPagto, PreencheDadosDaLinhaOuDoFornecedor)
{
    struct TCaso {
        const char* Nome;
        const char* Linha;
        const char* Codigo;
        const char* Banco;
        const char* Agencia;
        const char* AgenciaDig;
        const char* Conta;
        const char* ContaDig;
        const char* NossoNumero;
    };
    const TCaso casos[] = {
        {"linha do Bradesco", kLinhaBradesco, "", "237", "1234", "3", "0012345", "5", "12345678901"},
        {"código do Bradesco", "", kCodigoBradesco, "237", "1234", "3", "0012345", "5", "12345678901"},
        {"linha do Itaú", kLinhaItau, "", "104", "652", "<nulo>", "12345", "6", "0"},
        {"linha de concessionária", kLinhaConcessionaria, "", "104", "652", "<nulo>", "12345", "6", "0"},
        {"sem linha", "", "", "104", "652", "<nulo>", "12345", "6", "<nulo>"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        m_dados->Cancel();
        m_dados->Insert();
        Preenche({{"MODALIDADEPAGTO", "30"},
                  {"LINHADIGITAVEL", QString::fromLatin1(c.Linha)},
                  {"CODIGOBARRAS", QString::fromLatin1(c.Codigo)}});
        m_instr->PreencheDados();
        EXPECT_EQ(Texto("FK_BANCOS"), QString::fromLatin1(c.Banco));
        EXPECT_EQ(Texto("AGENCIANRO"), QString::fromLatin1(c.Agencia));
        EXPECT_EQ(Texto("AGENCIADIG"), QString::fromUtf8(c.AgenciaDig));
        EXPECT_EQ(Texto("CTACORRNRO"), QString::fromLatin1(c.Conta));
        EXPECT_EQ(Texto("CTACORRDIG"), QString::fromLatin1(c.ContaDig));
        EXPECT_EQ(Texto("NUMERONOBANCO"), QString::fromLatin1(c.NossoNumero));
    }
}

TEST_F(InstrucaoPagto, DataDeEfetivacaoNulaTomaOVencimento)
{
    m_instr->VencimentoTitulo = QDate(2026, 3, 10);
    Preenche({{"MODALIDADEPAGTO", "01"}});
    m_instr->PreencheDados();
    EXPECT_EQ(m_dados->FieldByName("DTEFETIVACAOPAGTO")->AsDate(), QDate(2026, 3, 10));

    Preenche({{"DTEFETIVACAOPAGTO", QDate(2026, 3, 5)}});
    m_instr->PreencheDados();
    EXPECT_EQ(m_dados->FieldByName("DTEFETIVACAOPAGTO")->AsDate(), QDate(2026, 3, 5));
}

TEST_F(InstrucaoPagto, BancoFixoEForcadoNaModalidadeQueOExige)
{
    m_instr->LayOut = &m_layout;
    m_instr->BancoFixo = 1;
    Preenche({{"MODALIDADEPAGTO", "01"}, {"FK_BANCOS", "341"}});
    m_instr->PreencheDados();
    EXPECT_EQ(Texto("FK_BANCOS"), QStringLiteral("001"));
}

// A row already posted is checked as it stands (nothing is filled in).
TEST_F(InstrucaoPagto, ChecagensDosCampos)
{
    const QString mpi = QStringLiteral("Para a Modalidade de Pagamento informada, ");
    struct TCaso {
        const char* Nome;
        TColunas Colunas;
        bool Gravada;
        std::vector<TErro> Erros;
    };
    const TCaso casos[] = {
        {"completa, sem layout",
         {{"MODALIDADEPAGTO", "03"}, {"LINHADIGITAVEL", kLinhaBradesco}, {"DOCTIPO", "C"},
          {"DOCFINALIDADE", "01"}, {"DOCTIPOCONTA", "01"}},
         false,
         {}},
        {"sem modalidade",
         {{"MODALIDADEPAGTO", ""}},
         false,
         {{"Modalidade de pagamento não foi informada", "MODALIDADEPAGTO"}}},
        {"sem linha nem código",
         {{"MODALIDADEPAGTO", "30"}},
         false,
         {{mpi + "o Código de Barras ou a Linha Digitável deve ser preenchida.", "CODIGOBARRAS"}}},
        {"dígito do código de barras",
         {{"MODALIDADEPAGTO", "30"}, {"CODIGOBARRAS", "23793798400001500011234091234567890100123450"}},
         false,
         {{"O Código de Barras informado é inválido.", "CODIGOBARRAS"}}},
        {"primeiro campo",
         {{"MODALIDADEPAGTO", "30"}, {"LINHADIGITAVEL", "00190000080234567890400012345179615080000003500"}},
         false,
         {{"Primeiro Campo da linha digitável é inválido.", "CAMPO1"}}},
        {"segundo campo",
         {{"MODALIDADEPAGTO", "30"}, {"LINHADIGITAVEL", "34191570070000001234556789000108810000000012345"}},
         false,
         {{"Segundo Campo da linha digitável é inválido.", "CAMPO2"}}},
        {"terceiro campo",
         {{"MODALIDADEPAGTO", "30"}, {"LINHADIGITAVEL", "00190000090234567890400012345178615080000003500"}},
         false,
         {{"Terceiro Campo da linha digitável é inválido.", "CAMPO3"}}},
        {"linha sem quarto campo",
         {{"MODALIDADEPAGTO", "30"}, {"LINHADIGITAVEL", "00190000090234567890400012345179"}},
         false,
         {{"Quarto Campo da linha digitável é inválido.", "CAMPO4"}}},
        {"linha com o quarto campo cortado",
         {{"MODALIDADEPAGTO", "30"}, {"LINHADIGITAVEL", "0019000009023456789040001234517961508000003"}},
         false,
         {{"Quarto Campo da linha digitável é inválido.", "CAMPO4"}}},
        {"linha completa do BB", {{"MODALIDADEPAGTO", "30"}, {"LINHADIGITAVEL", kLinhaBB}}, false, {}},
        {"banco diferente do fixo",
         {{"MODALIDADEPAGTO", "01"}, {"FK_BANCOS", "237"}, {"AGENCIANRO", 1234}, {"CTACORRNRO", "0012345"},
          {"CTACORRDIG", "5"}},
         true,
         {{mpi + "o Banco deve ser 1.", "FK_BANCOS"}}},
        {"terceiros com o banco do fornecedor",
         {{"MODALIDADEPAGTO", "31"}, {"LINHADIGITAVEL", kLinhaItau}},
         false,
         {{mpi + "o Banco deve ser igual ao do código de Barras, ou da linha digitável, que é \"341\".",
           "FK_BANCOS"}}},
        {"banco exigido",
         {{"MODALIDADEPAGTO", "03"}, {"AGENCIANRO", 10}, {"CTACORRNRO", "1"}, {"DOCTIPO", "D"},
          {"DOCFINALIDADE", "01"}, {"DOCTIPOCONTA", "01"}},
         true,
         {{mpi + "o Banco deve ser preenchido.", "FK_BANCOS"}}},
        {"banco desconhecido",
         {{"MODALIDADEPAGTO", "17"}, {"FK_BANCOS", "123"}},
         false,
         {{"O Banco \"123\" não está cadastrado na tabela de Bancos.", "FK_BANCOS"}}},
        {"agência e conta exigidas",
         {{"MODALIDADEPAGTO", "03"}, {"FK_BANCOS", "237"}, {"DOCTIPO", "C"}, {"DOCFINALIDADE", "01"},
          {"DOCTIPOCONTA", "01"}},
         true,
         {{mpi + "a Agencia deve ser preenchida.", "AGENCIANRO"},
          {mpi + "a Conta Bancária deve ser preenchida.", "CTACORRNRO"}}},
        {"dígito da agência do Bradesco",
         {{"MODALIDADEPAGTO", "20"}, {"FK_BANCOS", "237"}, {"AGENCIANRO", 1234}, {"AGENCIADIG", "9"}},
         false,
         {{mpi + "o Digito da Agencia deve ser preenchido corretamente. Dígito calculado: 3.", "AGENCIADIG"}}},
        {"informações do DOC",
         {{"MODALIDADEPAGTO", "40"}},
         false,
         {{mpi + "Tipo DOC deve ser preenchida.", "DOCTIPO"},
          {mpi + "a Finalidade deve ser preenchida.", "DOCFINALIDADE"},
          {mpi + "o Tipo de Conta deve ser preenchida.", "DOCTIPOCONTA"}}},
    };
    m_instr->LayOut = &m_layout;
    m_instr->BancoFixo = 1;
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        m_instr->LayOut = QString::fromUtf8(c.Nome).endsWith(QLatin1String("sem layout")) ? nullptr : &m_layout;
        m_dados->Cancel();
        if (m_dados->RecordCount() > 0) {
            m_dados->Delete();
        }
        m_dados->Insert();
        Preenche(c.Colunas);
        m_dados->FieldByName("TIPOMOVIMENTO")->SetAsString(QStringLiteral("0"));
        if (c.Gravada) {
            Preenche({{"PK_CPAGINSTRPAGTO", 1}, {"FK_CPAG", 1}});
            m_dados->Post();
        }
        EXPECT_EQ(Valida(), c.Erros);
    }
}

// A branch digit is not refused when it is blank or when the bank has none.
TEST_F(InstrucaoPagto, DigitoDaAgenciaEmBrancoOuDeBancoSemDigitoPassa)
{
    m_instr->LayOut = &m_layout;
    struct TCaso {
        const char* Banco;
        const char* Digito;
    };
    const TCaso casos[] = {{"237", ""},  {"237", "3"}, {"008", "7"}, {"104", "7"}, {"230", "7"},
                           {"275", "7"}, {"341", "7"}, {"399", "7"}, {"409", "7"}};
    for (const TCaso& c : casos) {
        SCOPED_TRACE(std::string(c.Banco) + "-" + c.Digito);
        Preenche({{"MODALIDADEPAGTO", "20"},
                  {"TIPOMOVIMENTO", "0"},
                  {"FK_BANCOS", c.Banco},
                  {"AGENCIANRO", 1234},
                  {"AGENCIADIG", c.Digito}});
        EXPECT_EQ(Valida(), std::vector<TErro>{});
    }
}

// A wrong account digit asks the user (a warning), it does not refuse.
TEST_F(InstrucaoPagto, DigitoDaContaDiferenteEAviso)
{
    m_instr->LayOut = &m_layout;
    Preenche({{"MODALIDADEPAGTO", "50"},
              {"TIPOMOVIMENTO", "0"},
              {"FK_BANCOS", "237"},
              {"AGENCIANRO", 1234},
              {"CTACORRNRO", "0012345"},
              {"CTACORRDIG", "4"}});
    m_instr->ValidateRecord();
    EXPECT_EQ(m_instr->Errors(),
              QStringList{QStringLiteral("O Dígito da Conta Corrente não confere. Dígito calculado: 5. "
                                         "[CTACORRDIG,CTACORRDIG,Warning]")});

    Preenche({{"CTACORRDIG", "5"}});
    EXPECT_TRUE(m_instr->ValidateRecord());
}

TEST_F(InstrucaoPagto, OrdemDePagamentoExigeEnderecoECepDosValoresGuardados)
{
    m_instr->LayOut = &m_layout;
    Preenche({{"MODALIDADEPAGTO", "02"}, {"TIPOMOVIMENTO", "0"}});
    m_instr->EnderecoFornecedor = QStringLiteral("  ");
    m_instr->CEPFornecedor = QStringLiteral(" - ");
    // Without a title data set the date and CNPJ/CPF checks do not run.
    m_instr->VencimentoTitulo = QDate(2026, 3, 10);
    Preenche({{"DTEFETIVACAOPAGTO", QDate(2026, 3, 20)}});
    const QString mpi = QStringLiteral("Para a Modalidade de Pagamento informada, ");
    EXPECT_EQ(Valida(),
              (std::vector<TErro>{{mpi + "é necessário que o endereço do fornecedor esteja cadastrado!", ""},
                                  {mpi + "é necessário que o CEP do fornecedor esteja cadastrado!", ""}}));

    m_instr->EnderecoFornecedor = QStringLiteral("RUA A, 10");
    m_instr->CEPFornecedor = QStringLiteral("01001-000");
    EXPECT_TRUE(m_instr->ValidateRecord());
}

TEST_F(InstrucaoPagto, ChecagensComOsDadosDoTitulo)
{
    struct TCaso {
        const char* Nome;
        QVariant Inscricao;
        QVariant Vencimento;
        QVariant Desconto;
        QVariant Limite;
        QDate Efetivacao;
        std::vector<TErro> Erros;
    };
    const QDate venc(2026, 3, 10);
    const TCaso casos[] = {
        {"efetivação no vencimento", "12.345.678/0001-95", venc, 0, QVariant(), venc, {}},
        {"efetivação depois do vencimento",
         "12.345.678/0001-95",
         venc,
         0,
         QVariant(),
         venc.addDays(1),
         {{"Data de Efetivação do Pagamento deve ser menor ou igual a Data do Vencimento!", ""}}},
        {"desconto sem data limite",
         "12.345.678/0001-95",
         venc,
         5,
         QVariant(),
         venc,
         {{"É necessário preencher a Data Limite de Desconto do Título!", ""}}},
        {"desconto com data limite", "12.345.678/0001-95", venc, 5, venc, venc, {}},
        {"sem vencimento",
         "12.345.678/0001-95",
         QVariant(),
         0,
         QVariant(),
         venc,
         {{"É necessário preencher a Data de Vencimento do Título!", ""}}},
        {"inscrição só com a máscara",
         "  .   .   /    -  ",
         venc,
         0,
         QVariant(),
         venc,
         {{"A CNPJ/CPF do beneficiado não está preenchido!", ""}}},
    };
    m_instr->LayOut = &m_layout;
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        TKxDataSet titulo;
        titulo.SetConnection(m_db.Connection());
        titulo.SetCommandText(QStringLiteral(
            "SELECT CAST(:I AS VARCHAR(20)) AS FOR_INSCRICAO, CAST('RUA A' AS VARCHAR(60)) AS FOR_END, "
            "CAST('01001-000' AS VARCHAR(10)) AS FOR_CEP, CAST(:V AS DATE) AS TITULO_VENCIMENTO, "
            "CAST(:D AS NUMERIC(18,2)) AS TITULO_DESCONTO, CAST(:L AS DATE) AS TITULO_DESCONTO_DATA_LIMITE "
            "FROM RDB$DATABASE"));
        titulo.SetParamByName(QStringLiteral("I"), c.Inscricao);
        titulo.SetParamByName(QStringLiteral("V"), c.Vencimento);
        titulo.SetParamByName(QStringLiteral("D"), c.Desconto);
        titulo.SetParamByName(QStringLiteral("L"), c.Limite);
        titulo.Open();
        m_instr->SetDadosTitulo(&titulo);
        Preenche({{"MODALIDADEPAGTO", "17"}, {"TIPOMOVIMENTO", "0"}, {"DTEFETIVACAOPAGTO", c.Efetivacao}});
        EXPECT_EQ(Valida(), c.Erros);
    }
}

TEST_F(InstrucaoPagto, FinalidadesDoDocPorTipo)
{
    EXPECT_EQ(m_instr->ChavesFinalidadesDoc(), QString());
    Preenche({{"DOCTIPO", "C"}});
    const QStringList credito = m_instr->ListaFinalidadesDoc().split(QStringLiteral("\r\n"));
    ASSERT_EQ(credito.size(), 15);
    EXPECT_EQ(credito.first(), QStringLiteral("01 - Credito em Conta Corrente"));
    EXPECT_EQ(credito.last(), QStringLiteral("99 - Outros"));
    EXPECT_EQ(m_instr->ChavesFinalidadesDoc(),
              QStringLiteral("01\r\n02\r\n03\r\n04\r\n05\r\n06\r\n07\r\n08\r\n09\r\n10\r\n11\r\n12\r\n13\r\n14\r\n99"));

    for (const char* tipo : {"D", ""}) {
        SCOPED_TRACE(tipo);
        Preenche({{"DOCTIPO", tipo}});
        EXPECT_EQ(m_instr->ListaFinalidadesDoc(),
                  QStringLiteral("01 - Credito em Conta Corrente\r\n12 - DOC COMPE para Deposito Judicial"));
        EXPECT_EQ(m_instr->ChavesFinalidadesDoc(), QStringLiteral("01\r\n12"));
    }
}

}  // namespace instrucaopagto_test
