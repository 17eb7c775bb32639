// The finance and commercial data modules: every data set whose tables the
// database has opens; new preference and cost-centre rows belong to the
// session company; a repeated index code is refused.
#include "dmcom.h"
#include "dmfin.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "runtimesession.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace {

bool Existe(TKxConnection* conexao, const QString& relacao)
{
    return !kxsql::Select(conexao, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :T"),
                          {{QStringLiteral("T"), relacao}})
                .isEmpty();
}

struct Consulta {
    TKxDataSet* dataSet;
    QStringList relacoes;
};

class DmFinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({"INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf) "
                      "VALUES (2, 'Filial Norte', 1, 1, 'SP')"});
        RunTimeSession()->SetCompany(2);
    }

    void TearDown() override { RunTimeSession()->SetCompany(1); }

    // Opens each data set whose relations all exist, its parameters null;
    // answers how many it opened.
    int AbreExistentes(const std::vector<Consulta>& consultas)
    {
        int abertas = 0;
        for (const auto& consulta : consultas) {
            bool todas = true;
            for (const QString& relacao : consulta.relacoes)
                todas = todas && Existe(m_db.Connection(), relacao);
            if (!todas)
                continue;
            SCOPED_TRACE(consulta.dataSet->Name.toStdString());
            for (const QString& parametro : consulta.dataSet->ParamNames())
                consulta.dataSet->SetParamByName(parametro, QVariant());
            EXPECT_NO_THROW(consulta.dataSet->Open());
            consulta.dataSet->Close();
            ++abertas;
        }
        return abertas;
    }

    TKxTestDatabase m_db;
};

TEST_F(DmFinTest, ConsultasAbremSobreAsTabelasQueExistem)
{
    TDmFin fin;
    const std::vector<Consulta> consultasFin = {
        {fin.qSelFinHistoricoTipo, {"FINHISTORICO"}},
        {fin.qSelFinApropFinanTipo, {"FINAPROPFINAN"}},
        {fin.qSelFinApropFinan, {"FINAPROPFINAN"}},
        {fin.qSelFinHistorico, {"FINHISTORICO"}},
        {fin.qSelFinTipoDoc, {"FINTIPODOC"}},
        {fin.qFinInstrucaoCobranca, {"FININSTRUCAOCOBRANCA"}},
        {fin.qSelFinInstrucaoCobranca, {"FININSTRUCAOCOBRANCA"}},
        {fin.qFinPreferencia, {"FINPREFERENCIA"}},
        {fin.qFollowUpHist, {"ALLFOLLOWUPHIST"}},
        {fin.qAplic, {"FINAPLIC"}},
        {fin.qRastreabilidade, {"FINCRECOCORRENCIA", "FINSITUACAO"}},
        {fin.qImpostoConfig, {"FINIMPOSTOCONFIG"}},
        {fin.qSelFinApropFinanGrupo, {"FINAPROPFINANGRUPO"}},
        {fin.qLayouts, {"LAYOUTSXML"}},
        {fin.qInstrucaoCobertura, {"FININSTRUCAOCOBERTURA"}},
    };
    // The document kinds, the appropriations and the follow-up histories are always there.
    EXPECT_GE(AbreExistentes(consultasFin), 4);

    TDmCom com;
    const std::vector<Consulta> consultasCom = {
        {com.qEmpresa, {"ALLEMPRESAS"}},
        {com.qSelEmpresa, {"VIEWALLEMPRESAS"}},
        {com.qTitular, {"ALLTITULAR"}},
        {com.qNatJur, {"VIEWALLNATUREZAEMPRESA"}},
        {com.qCnae, {"VIEWFPTABELACNAE"}},
        {com.qAtividade, {"ALLATIVIDADEEMPRESA"}},
        {com.qAllSistemas, {"ALLSISTEMAS"}},
        {com.qConCentroCusto, {"CONCENTROCUSTO"}},
        {com.qSelCentroCusto, {"CONCENTROCUSTO"}},
        {com.qAllIndice, {"ALLINDICE"}},
        {com.qAllVlrIndice, {"VIEWALLVLRINDICE"}},
        {com.qAllIndiceMeses, {"VIEWALLINDICE_MESES"}},
        {com.qSelIndice, {"VIEWALLINDICE"}},
        {com.qSimplesME, {"ALLTABSIMPLESME"}},
        {com.qSimplesPP, {"ALLTABSIMPLESPP"}},
        {com.qSelEstadoCivil, {"ALLESTADOCIVIL"}},
        {com.qSelInstrucao, {"ALLINSTRUCAO"}},
        {com.qSelNacionalidade, {"ALLNACIONALIDADE"}},
        {com.qSelProfissao, {"ALLPROFISSAO"}},
        {com.qSelTipoRaca, {"ALLTIPORACA"}},
        {com.qConfigImportacao, {"ALLCONFIGURACAOIMPORTACAO"}},
        {com.qCamposImportacao, {"ALLCAMPOSIMPORTACAODADOS"}},
        {com.qSelCamposImportacao, {"ALLCAMPOSIMPORTACAODADOS"}},
        {com.qSelTipoCobranca, {"FINTIPOCOBRANCA"}},
        {com.qEmpIESubst, {"ALLEMPRESAIESUBST"}},
        {com.QryOrcCentroCusto, {"ORCCENTROCUSTO"}},
    };
    // Companies, cost centres, indices and their views are always there.
    EXPECT_GE(AbreExistentes(consultasCom), 9);
    EXPECT_EQ(com.DsOrcCentroCusto->DataSet(), com.QryOrcCentroCusto);
    EXPECT_EQ(fin.dsSelFinTipoDoc->DataSet(), fin.qSelFinTipoDoc);
    EXPECT_FALSE(fin.dsSelFinApropFinan->AutoEdit);
}

TEST_F(DmFinTest, TiposDeDocumentoSoOsAtivos)
{
    m_db.Execute({"UPDATE FINTIPODOC SET ATIVO = '0' WHERE PK_TIPODOC = 143"});
    TDmFin fin;
    fin.qSelFinTipoDoc->Open();
    EXPECT_FALSE(fin.qSelFinTipoDoc->Locate(QStringLiteral("PK_TIPODOC"), 143));
    EXPECT_TRUE(fin.qSelFinTipoDoc->Locate(QStringLiteral("PK_TIPODOC"), 170));
}

TEST_F(DmFinTest, PreferenciaNovaEDaEmpresaDaSessao)
{
    if (!Existe(m_db.Connection(), QStringLiteral("FINPREFERENCIA")))
        m_db.Execute({"CREATE TABLE FINPREFERENCIA (PK_PREFERENCIA INTEGER NOT NULL PRIMARY KEY, "
                      "FK_EMPRESAS INTEGER, DESCRICAO VARCHAR(60))"});
    TDmFin fin;
    fin.qFinPreferencia->SetParamByName(QStringLiteral("PK_PREFERENCIA"), -1);
    fin.qFinPreferencia->SetParamByName(QStringLiteral("PK_EMPRESAS"), 2);
    fin.qFinPreferencia->Open();
    fin.qFinPreferencia->Append();
    EXPECT_EQ(fin.qFinPreferencia->FieldByName(QStringLiteral("FK_EMPRESAS"))->AsInteger(), 2);
    const int chave = fin.qFinPreferencia->FieldByName(QStringLiteral("PK_PREFERENCIA"))->AsInteger();
    EXPECT_GT(chave, 0);
    fin.qFinPreferencia->Post();
    fin.qFinPreferencia->ApplyChanges();

    fin.qFinPreferencia->Close();
    fin.qFinPreferencia->SetParamByName(QStringLiteral("PK_PREFERENCIA"), chave);
    fin.qFinPreferencia->SetParamByName(QStringLiteral("PK_EMPRESAS"), 2);
    fin.qFinPreferencia->Open();
    EXPECT_EQ(fin.qFinPreferencia->RecordCount(), 1);
}

// Without a generated key every new group was refused for lacking its code.
TEST_F(DmFinTest, GrupoDeApropriacaoNovoRecebeChave)
{
    TDmFin fin;
    fin.qSelFinApropFinanGrupo->SetParamByName(QStringLiteral("PK_APROPFINANGRUPO"), -1);
    fin.qSelFinApropFinanGrupo->Open();
    fin.qSelFinApropFinanGrupo->Append();
    const int chave = fin.qSelFinApropFinanGrupo->FieldByName(QStringLiteral("PK_APROPFINANGRUPO"))->AsInteger();
    EXPECT_GT(chave, 0);
    fin.qSelFinApropFinanGrupo->FieldByName(QStringLiteral("CODIGO"))->SetAsString(QStringLiteral("G9"));
    fin.qSelFinApropFinanGrupo->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("GRUPO NOVO"));
    fin.qSelFinApropFinanGrupo->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("1"));
    fin.qSelFinApropFinanGrupo->Post();
    fin.qSelFinApropFinanGrupo->ApplyChanges();
    EXPECT_EQ(kxsql::Select(m_db.Connection(),
                            QStringLiteral("SELECT CODIGO FROM FINAPROPFINANGRUPO WHERE PK_APROPFINANGRUPO = :K"),
                            {{QStringLiteral("K"), chave}})
                  .size(),
              1);
}

TEST_F(DmFinTest, CentroDeCustoNovoEDaEmpresaDaSessao)
{
    TDmCom com;
    com.qConCentroCusto->SetParamByName(QStringLiteral("FK_EMPRESAS"), 2);
    com.qConCentroCusto->SetParamByName(QStringLiteral("PK_CENTROCUSTO"), -1);
    com.qConCentroCusto->Open();
    com.qConCentroCusto->Append();
    EXPECT_EQ(com.qConCentroCusto->FieldByName(QStringLiteral("FK_EMPRESAS"))->AsInteger(), 2);
    com.qConCentroCusto->FieldByName(QStringLiteral("FK_EMPRESAS"))->SetAsInteger(1);

    // A budget row stamps the cost centre being inserted again.
    com.QryOrcCentroCusto->SetParamByName(QStringLiteral("PK_CENTROCUSTO"), -1);
    com.QryOrcCentroCusto->SetParamByName(QStringLiteral("ANO"), 2025);
    com.QryOrcCentroCusto->Open();
    com.QryOrcCentroCusto->Append();
    EXPECT_EQ(com.qConCentroCusto->FieldByName(QStringLiteral("FK_EMPRESAS"))->AsInteger(), 2);
    com.QryOrcCentroCusto->Cancel();
    com.qConCentroCusto->Cancel();

    // With the cost centre browsing there is nothing to stamp, and the budget
    // row is still inserted.
    EXPECT_NO_THROW(com.QryOrcCentroCusto->Append());
    EXPECT_EQ(com.QryOrcCentroCusto->State(), dsInsert);
}

TEST_F(DmFinTest, IndiceRepetidoERecusado)
{
    m_db.Execute({"INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('IGPM', 'IGP-M')"});
    TKxScriptedMessageSink mensagens;
    TDmCom com;
    com.qAllIndice->SetParamByName(QStringLiteral("PK_INDICE"), QStringLiteral("?"));
    com.qAllIndice->Open();
    com.qAllIndice->Append();
    com.qAllIndice->FieldByName(QStringLiteral("PK_INDICE"))->SetAsString(QStringLiteral("IGPM"));
    com.qAllIndice->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("OUTRO"));
    EXPECT_THROW(com.qAllIndice->Post(), EKxAbort);
    ASSERT_EQ(mensagens.Count(), 1);
    EXPECT_EQ(mensagens.Last().Text, QStringLiteral("Indice já cadastrado!"));

    com.qAllIndice->FieldByName(QStringLiteral("PK_INDICE"))->SetAsString(QStringLiteral("INPC"));
    com.qAllIndice->Post();
    com.qAllIndice->ApplyChanges();
    EXPECT_EQ(mensagens.Count(), 1);

    // Editing the existing one under its own code is no repetition.
    com.qAllIndice->Close();
    com.qAllIndice->SetParamByName(QStringLiteral("PK_INDICE"), QStringLiteral("IGPM"));
    com.qAllIndice->Open();
    com.qAllIndice->Edit();
    com.qAllIndice->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("IGP-M FGV"));
    EXPECT_NO_THROW(com.qAllIndice->Post());
    EXPECT_EQ(mensagens.Count(), 1);
}

TEST_F(DmFinTest, ValoresDeIndicePorMes)
{
    m_db.Execute({"INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('IGPM', 'IGP-M')",
                  "UPDATE OR INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (1, 'IGPM', '2025-03-01', 1.5) MATCHING (PK_VLRINDICE)",
                  "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (2, 'IGPM', '2025-03-20', 1.6)",
                  "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (3, 'IGPM', '2025-11-02', 1.7)"});
    TDmCom com;
    com.qAllIndiceMeses->SetParamByName(QStringLiteral("PK_INDICE"), QStringLiteral("IGPM"));
    com.qAllIndiceMeses->Open();
    EXPECT_EQ(com.qAllIndiceMeses->RecordCount(), 2);
    com.qAllVlrIndice->SetParamByName(QStringLiteral("PK_INDICE"), QStringLiteral("IGPM"));
    com.qAllVlrIndice->SetParamByName(QStringLiteral("MES_ANO"), QStringLiteral("03/2025"));
    com.qAllVlrIndice->Open();
    EXPECT_EQ(com.qAllVlrIndice->RecordCount(), 2);
}

}  // namespace
