#include "nfemontagem_fixture.h"

#include "certificadoa1.h"
#include "nfeassinatura.h"
#include "nfechaveacesso.h"
#include "nfedocumento.h"
#include "nfeesquema.h"
#include "nfespeddao.h"
#include "nfespedhandle.h"

#include "config.h"
#include "kxdataset.h"
#include "kxconnection.h"
#include "sqlcomando.h"

#include <QDateTime>
#include <QFile>
#include <QHash>

#include <memory>

namespace {

using nfeteste::MensagemDe;
using nfeteste::NfeMontagemTest;
using nfeteste::TCertificadoTeste;
using nfeteste::TItemNotaTeste;

TCertificadoA1& Certificado()
{
    static TCertificadoA1 certificado;
    if (!certificado.Carregado())
        certificado.CarregaArquivo(TCertificadoTeste::Instancia().Pfx(), TCertificadoTeste::Senha);
    return certificado;
}

// What the authority does with the signed note: xmlsec1 checks the signature
// and the certificate against the test CA.
int VerificaComXmlsec(const QByteArray& xml, QString* saida)
{
    const QString arquivo = TCertificadoTeste::Instancia().Pasta() + "/montada-" +
                            QString::number(QDateTime::currentMSecsSinceEpoch()) + ".xml";
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly);
    f.write(xml);
    f.close();
    return TCertificadoTeste::Executa(
        "xmlsec1", {"--verify", "--trusted-pem", TCertificadoTeste::Instancia().CaPem(), QStringLiteral("--id-attr:Id"),
                    QStringLiteral("http://www.portalfiscal.inf.br/nfe:infNFe"), arquivo},
        saida);
}

// The note's XML, signed and checked against the official schema.
QByteArray MontaEAssina(int pkNota, TNfeDocumento& doc)
{
    TNfeSpedHandle handle;
    const QByteArray xml = handle.MontaNFe(doc, pkNota);
    TNfeAssinatura assinatura(Certificado());
    return assinatura.AssinarNota(xml);
}

const TItemNotaTeste Regulares[] = {
    {"P1", "000", "", "18", "2", "50.00", "100.00", "18.00"},
    {"P2", "000", "", "12.5", "3", "10.00", "30.00", "3.75"},
    {"P3", "060", "", "0", "1", "7.50", "0", "0"},
};

TEST_F(NfeMontagemTest, NotaDeEmpresaRegularAssinadaEValida)
{
    const int pk = Nota(1, 1234, {std::begin(Regulares), std::end(Regulares)});
    TNfeDocumento doc;
    QByteArray assinado;
    ASSERT_NO_THROW(assinado = MontaEAssina(pk, doc)) << MensagemDe([&] { MontaEAssina(pk, doc); }).toStdString();
    QString saida;
    EXPECT_EQ(VerificaComXmlsec(assinado, &saida), 0) << saida.toStdString();

    EXPECT_EQ(doc.Campo("CRT_C21"), "3");
    EXPECT_EQ(doc.Campo("nNF_B08"), "1234");
    EXPECT_EQ(doc.Campo("finNFe_B25"), "1");
    EXPECT_EQ(doc.Campo("natOp_B04"), "VENDA DE MERCADORIA");
    EXPECT_EQ(doc.Itens().size(), 3);
    EXPECT_EQ(doc.Campo("vNF_W16"), "137.50");
    EXPECT_EQ(doc.Campo("vICMS_W04"), "21.75");
    EXPECT_EQ(doc.Campo("IM_C19"), "12345");
    EXPECT_EQ(doc.Campo("fone_C16"), "1133334444");
    EXPECT_EQ(doc.Campo("IE_E17"), "110042490114");
    EXPECT_EQ(doc.Campo("indIEDest_E16a"), "1");
    // An invalid exit time text takes the current time, on the exit date.
    EXPECT_TRUE(doc.Campo("dhSaiEnt_B10").startsWith(QDate::currentDate().toString("yyyy-MM-dd") + "T"));
    EXPECT_TRUE(doc.Campo("dhEmi_B09").endsWith("T10:15:00-03:00")) << doc.Campo("dhEmi_B09").toStdString();
    // The writer escapes what the cleaning leaves as characters.
    EXPECT_TRUE(assinado.contains("<xNome>CLIENTE &amp; FILHOS &lt;LTDA&gt;</xNome>")) << assinado.constData();
    EXPECT_TRUE(assinado.contains("<dup><nDup>001</nDup>"));
    EXPECT_TRUE(assinado.contains("<tPag>14</tPag>"));
    // The key is the document's own: check digit and code agree with the Id.
    const QString id = doc.Campo("Id_A03");
    ASSERT_TRUE(TNfeChaveAcesso::ChaveValida(id.mid(3))) << id.toStdString();
    EXPECT_EQ(TNfeChaveAcesso::CNFDaChave(id), doc.Campo("cNF_B03"));
    EXPECT_EQ(id.right(1), doc.Campo("cDV_B23"));
    EXPECT_NE(doc.Campo("cNF_B03"), "00001234");
}

TEST_F(NfeMontagemTest, NotaDeEmpresaDoSimplesAssinadaEValida)
{
    Simples("1000000");
    const TItemNotaTeste itens[] = {
        {"P1", "", "101", "0", "2", "50.00", "0", "0"},
        {"P2", "", "900", "18", "1", "40.00", "40.00", "7.20"},
    };
    const int pk = Nota(2, 77, {std::begin(itens), std::end(itens)});
    TNfeDocumento doc;
    QByteArray assinado;
    ASSERT_NO_THROW(assinado = MontaEAssina(pk, doc)) << MensagemDe([&] { MontaEAssina(pk, doc); }).toStdString();
    QString saida;
    EXPECT_EQ(VerificaComXmlsec(assinado, &saida), 0) << saida.toStdString();
    EXPECT_EQ(doc.Campo("CRT_C21"), "1");
    EXPECT_EQ(doc.Campo("IM_C19"), "");
    EXPECT_TRUE(assinado.contains("<ICMSSN101>")) << assinado.constData();
    EXPECT_TRUE(assinado.contains("<ICMSSN900>"));
}

TEST_F(NfeMontagemTest, DevolucaoTemFinalidade4EReferenciaANotaDeOrigem)
{
    const QString origem = nfeteste::ChaveTeste("98765432000198", "555").Chave();
    TItemNotaTeste item{"P1", "000", "", "18", "1", "100.00", "100.00", "18.00", "5202"};
    const int pk = Nota(3, 90, {item}, 3, "M1", origem.toLatin1().constData());
    TNfeDocumento doc;
    QByteArray assinado;
    ASSERT_NO_THROW(assinado = MontaEAssina(pk, doc)) << MensagemDe([&] { MontaEAssina(pk, doc); }).toStdString();
    EXPECT_EQ(doc.Campo("finNFe_B25"), "4");
    EXPECT_TRUE(assinado.contains(("<NFref><refNFe>" + origem + "</refNFe></NFref>").toLatin1()));
    // A return is paid by nothing, even with a title.
    EXPECT_TRUE(assinado.contains("<detPag><tPag>90</tPag><vPag>0.00</vPag></detPag>")) << assinado.constData();
    EXPECT_FALSE(assinado.contains("<cobr>"));
}

// Without the returned note's key a return has no NFref, which the authority
// refuses (rejection 321): the builder stops first, with the note's number,
// and nothing is signed.
TEST_F(NfeMontagemTest, DevolucaoSemDocumentoReferenciadoRecusadaAntesDeAssinar)
{
    TItemNotaTeste item{"P1", "000", "", "18", "1", "100.00", "100.00", "18.00", "5202"};
    const int pk = Nota(3, 91, {item}, 3, "M1", "");
    TNfeSpedHandle handle;
    TNfeDocumento doc;
    // The builder itself refuses: the XML never reaches the signature.
    const QString mensagem = MensagemDe([&] { handle.MontaNFe(doc, pk); });
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("-A nota 91 é de devolução (finalidade 4)"))) << mensagem.toStdString();
}

TEST_F(NfeMontagemTest, TetoDoSimplesComparadoAoFaturamentoDoAno)
{
    // Revenue of the year: one billed note of 1000.00.
    m_db.Execute({"INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, TOTALGERALFINANCEIRO) VALUES (900, 1, 1000.00)",
                  QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, DATASAIDA, FK_NOTASAIDASTATUS) "
                                 "VALUES (900, '%1', 2)")
                      .arg(m_hoje)});
    const int pk = Nota(4, 5, {Regulares[0]});
    const struct {
        const char* teto;
        const char* crt;
    } casos[] = {{"1000.00", "1"}, {"999.99", "2"}, {"1000.01", "1"}};
    for (const auto& caso : casos) {
        Simples(caso.teto);
        TNfeSpedHandle handle;
        TNfeDocumento doc;
        handle.MontaNFe(doc, pk);
        EXPECT_EQ(doc.Campo("CRT_C21"), caso.crt) << caso.teto;
    }
    Simples("0");
    TNfeSpedHandle handle;
    TNfeDocumento doc;
    EXPECT_EQ(MensagemDe([&] { handle.MontaNFe(doc, pk); }).toStdString(),
              "ATENÇÃO, Empresa Optante pelo simples. Defina o Teto do Simples no Cad. da Empresa.");
}

TEST_F(NfeMontagemTest, CodigoNumericoMantidoAoRemontar)
{
    const int pk = Nota(5, 12345678, {Regulares[0]});
    TNfeSpedHandle handle;
    TNfeDocumento doc;
    handle.MontaNFe(doc, pk);
    const QString primeira = doc.Campo("Id_A03");
    EXPECT_NE(doc.Campo("cNF_B03"), "12345678");
    m_db.Execute({QStringLiteral("INSERT INTO NFE (PK_PEDIDONOTA, ID_NFE) VALUES (%1, '%2')").arg(pk).arg(primeira)});
    handle.MontaNFe(doc, pk);
    EXPECT_EQ(doc.Campo("Id_A03"), primeira);
    EXPECT_EQ(doc.Campo("cNF_B03"), primeira.mid(38, 8));
}

// A note key past 32 bits reaches every statement of the build whole. The
// table's key is a 32-bit column, so the reader answers the wide key with the
// rows of the note stored under its low 32 bits and gives them back the wide
// key: a build that cuts the key down reads those rows under the short one.
TEST_F(NfeMontagemTest, ChaveAlemDe32BitsChegaInteiraAsLeituras)
{
    const int pk = Nota(77, 7700, {std::begin(Regulares), std::end(Regulares)});
    const qint64 larga = pk + (qint64(1) << 32);
    auto inteiro = [](const QVariant& v, qint64* valor) {
        const int tipo = v.metaType().id();
        if (tipo != QMetaType::Int && tipo != QMetaType::LongLong)
            return false;
        *valor = v.toLongLong();
        return true;
    };
    QHash<QString, QList<qint64>> chaves;  // statement -> note keys it was given
    TNfeSpedHandle handle;
    handle.Leitor = [&](const TSqlComando& comando) {
        TSqlComando real = comando;
        for (auto it = real.Params.begin(); it != real.Params.end(); ++it) {
            qint64 valor = 0;
            if (!inteiro(it.value(), &valor) || (valor != larga && valor != pk))
                continue;
            chaves[comando.Sql] << valor;
            if (valor == larga)
                it.value() = pk;
        }
        const TNfeVisao lida = TNfeVisao::Le(real);
        if (!lida.TemColuna(QStringLiteral("PK_PEDIDONOTA")))
            return lida;
        std::unique_ptr<TKxDataSet> query = real.CriaQuery();
        query->Open();
        const QStringList colunas = query->FieldNames();
        TNfeVisao visao;
        visao.DefineColunas(colunas);
        TNfeVisao origem = lida;
        for (int l = 0; l < origem.Linhas(); ++l) {
            origem.Posiciona(l);
            QVector<QVariant> linha;
            for (const QString& coluna : colunas) {
                QVariant v = origem.Valor(coluna);
                qint64 valor = 0;
                if (coluna.toUpper() == QLatin1String("PK_PEDIDONOTA") && inteiro(v, &valor) && valor == pk)
                    v = larga;
                linha << v;
            }
            visao.AdicionaLinha(linha);
        }
        return visao;
    };
    TNfeDocumento doc;
    ASSERT_NO_THROW(handle.MontaNFe(doc, larga)) << MensagemDe([&] { handle.MontaNFe(doc, larga); }).toStdString();
    EXPECT_EQ(doc.Campo("nNF_B08"), "7700");
    EXPECT_EQ(doc.Itens().size(), 3);
    EXPECT_EQ(doc.Campo("vNF_W16"), "137.50");

    const struct {
        const char* nome;
        QString sql;
    } leituras[] = {
        {"nota", TNfeSpedDao::SqlNota(larga).Sql},
        {"itens", TNfeSpedDao::SqlItens(larga).Sql},
        {"itens completos", TNfeSpedDao::SqlItensCompletos(larga).Sql},
        {"chave armazenada", TNfeSpedDao::SqlChaveArmazenada(larga).Sql},
        {"naturezas", TNfeSpedDao::SqlNaturezas(larga).Sql},
        {"totais", TNfeSpedDao::SqlTotais(larga).Sql},
        {"transporte", TNfeSpedDao::SqlTransporte(larga).Sql},
        {"mensagens", TNfeSpedDao::SqlMensagens(larga).Sql},
    };
    for (const auto& leitura : leituras) {
        ASSERT_TRUE(chaves.contains(leitura.sql)) << leitura.nome;
        for (const qint64 chave : chaves.value(leitura.sql))
            EXPECT_EQ(chave, larga) << leitura.nome;
    }
}

TEST_F(NfeMontagemTest, DeslocamentoDoEstadoDoEmitente)
{
    const struct {
        const char* uf;
        bool verao;
        const char* esperado;
    } casos[] = {{"SP", false, "-03:00"}, {"SP", true, "-02:00"}, {"AM", false, "-04:00"}, {"RO", false, "-04:00"},
                 {"RR", false, "-04:00"}, {"MT", false, "-04:00"}, {"ms", false, "-04:00"}, {"AC", false, "-05:00"},
                 {"AC", true, "-04:00"},  {"PR", false, "-03:00"}};
    for (const auto& caso : casos)
        EXPECT_EQ(TNfeSpedHandle::DeslocamentoUtc(caso.uf, caso.verao), caso.esperado) << caso.uf;

    m_db.Execute({"UPDATE ALLEMPRESAS SET FK_UF = 'AM' WHERE PK_EMPRESAS = 1"});
    RunTimeSession()->SetCompany(1);
    const int pk = Nota(6, 6, {Regulares[0]});
    TNfeSpedHandle handle;
    TNfeDocumento doc;
    handle.MontaNFe(doc, pk);
    EXPECT_TRUE(doc.Campo("dhEmi_B09").endsWith("-04:00")) << doc.Campo("dhEmi_B09").toStdString();
    EXPECT_TRUE(doc.Campo("dhSaiEnt_B10").endsWith("-04:00"));
    m_db.Execute({"UPDATE CONFIGGERAL SET HORARIOVERAO = '1'"});
    handle.MontaNFe(doc, pk);
    EXPECT_TRUE(doc.Campo("dhEmi_B09").endsWith("-03:00")) << doc.Campo("dhEmi_B09").toStdString();
}

TEST_F(NfeMontagemTest, ItemForaDaVisaoRecusadoPeloNome)
{
    TItemNotaTeste semAliquota = Regulares[1];
    const int pk = Nota(7, 7, {Regulares[0]});
    const int outra = Nota(8, 8, {semAliquota}, 1, "M2");
    // One good item and one whose ICMS class has no rate for SP.
    m_db.Execute({"UPDATE ITEMPEDIDONOTA SET FK_PEDIDONOTA = 7, NUMEROITEM = 2 WHERE PK_ITEMPEDIDONOTA = 801"});
    TNfeSpedHandle handle;
    TNfeDocumento doc;
    const QString mensagem = MensagemDe([&] { handle.MontaNFe(doc, pk); });
    EXPECT_TRUE(mensagem.startsWith("-")) << mensagem.toStdString();
    EXPECT_TRUE(mensagem.contains("Item 2 (P2)")) << mensagem.toStdString();
    EXPECT_TRUE(mensagem.contains("SP")) << mensagem.toStdString();
    EXPECT_FALSE(mensagem.contains("Item 1")) << mensagem.toStdString();
    EXPECT_TRUE(doc.LoteNFe().isEmpty());

    // With no item at all in the view the old message stays.
    const QString vazia = MensagemDe([&] { handle.MontaNFe(doc, outra); });
    EXPECT_TRUE(vazia.startsWith("Não foram encontrados itens para a NF-e.")) << vazia.toStdString();
}

TEST_F(NfeMontagemTest, FalhaAoGravarNomeiaOCampoEPreservaATransacao)
{
    const int pk = Nota(9, 9, {Regulares[0]});
    m_db.Execute({"UPDATE ALLEMPRESAS SET CNPJ = NULL WHERE PK_EMPRESAS = 1"});
    TKxTransacao transacao;
    TNfeSpedHandle handle;
    TNfeDocumento doc;
    const QString mensagem = MensagemDe([&] { handle.MontaNFe(doc, pk); });
    EXPECT_TRUE(mensagem.contains("CNPJ")) << mensagem.toStdString();
    EXPECT_TRUE(GetDefaultConnection()->InTransaction());
    transacao.Rollback();
}

// A preview numbers nothing; the nature joins the extra natures; a note
// delivered at another address of the client names it, unescaped by the builder.
TEST_F(NfeMontagemTest, VisualizacaoNaturezasEEntrega)
{
    const int pk = Nota(11, 4321, {Regulares[0]});
    m_db.Execute({
        "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('5949', 'Outra saída')",
        "INSERT INTO PEDIDONOTANATUREZAEXTRA (PK_PEDIDONOTANATUREZAEXTRA, FK_PEDIDONOTA, FK_CFOP) VALUES (1, 11, '5949')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDERECO, NUMERO, BAIRRO, FK_UF, "
        "CNPJ_CPF) VALUES (1002, 100, 2, '1', 'Rua da Entrega', '5', 'Vila', 'SP', '98765432000279')",
        "UPDATE NOTASAIDA SET FK_ENDENTREGA = 1002 WHERE PK_PEDIDONOTA = 11",
    });
    TNfeSpedHandle handle;
    handle.Visualizacao = true;
    TNfeDocumento doc;
    handle.MontaNFe(doc, pk);
    EXPECT_EQ(doc.Campo("nNF_B08"), "000000000");
    handle.Visualizacao = false;
    const QByteArray xml = handle.MontaNFe(doc, pk);
    EXPECT_EQ(doc.Campo("nNF_B08"), "4321");
    EXPECT_EQ(doc.Campo("natOp_B04"), "VENDA DE MERCADORIA - 5949-OUTRA SAIDA");
    EXPECT_EQ(doc.Campo("CNPJ_G02"), "98765432000279");
    EXPECT_EQ(doc.Campo("xLgr_G03"), "Rua da Entrega");
    // Two blanks around the empty complement; none at the end, which the schema refuses.
    EXPECT_EQ(doc.Campo("infCpl_Z03"), "Entrega: Rua da Entrega,5  - Vila Campinas/SP");
    TNfeAssinatura assinatura(Certificado());
    EXPECT_NO_THROW(assinatura.AssinarNota(xml));

    // Before the billing dates it, the note previews with today's date and
    // month in its key; only a real build refuses the missing date.
    m_db.Execute({"UPDATE NOTA SET DATAEMISSAO = NULL, HORAEMISSAO = NULL WHERE PK_PEDIDONOTA = 11",
                  "UPDATE NFE SET ID_NFE = NULL WHERE PK_PEDIDONOTA = 11"});
    handle.Visualizacao = true;
    TNfeDocumento previa;
    EXPECT_NO_THROW(handle.MontaNFe(previa, pk));
    EXPECT_EQ(previa.Campo("Id_A03").mid(5, 4), QDate::currentDate().toString("yyMM")) << previa.Campo("Id_A03").toStdString();
    EXPECT_TRUE(previa.Campo("dhEmi_B09").startsWith(QDate::currentDate().toString(Qt::ISODate)));
    handle.Visualizacao = false;
    TNfeDocumento real;
    EXPECT_TRUE(MensagemDe([&] { handle.MontaNFe(real, pk); }).contains("Ano e mês"));
}

// The lists of the NF-e screens: a note waits to be sent until its receipt
// says it was authorised, then waits for its return, then is printable.
TEST_F(NfeMontagemTest, ListasDasTelas)
{
    const int pk = Nota(10, 10, {Regulares[0]});
    TNfeSpedHandle handle;
    handle.InicioLista = QDate::currentDate().addDays(-1);
    handle.FimLista = QDate::currentDate();
    const auto conta = [](TKxDataSet* lista) { return lista->RecordCount(); };
    EXPECT_EQ(conta(handle.ListaNotasEnvio(0, 0)), 1);
    EXPECT_EQ(conta(handle.ListaNotasEnvio(pk, 0)), 1);
    EXPECT_EQ(conta(handle.ListaNotasEnvio(pk + 1, 0)), 0);
    handle.DestinatarioLista = 101;
    EXPECT_EQ(conta(handle.ListaNotasEnvio(0, 0)), 0);
    handle.DestinatarioLista = 0;
    EXPECT_EQ(conta(handle.ListaNotasRetorno(0)), 0);

    m_db.Execute({QStringLiteral("INSERT INTO NFE (PK_PEDIDONOTA, ID_NFE, NUMERORECIBO, TEXTORETORNO) "
                                 "VALUES (%1, 'NFe1', '123', 'Rejeicao: duplicidade')").arg(pk)});
    EXPECT_EQ(conta(handle.ListaNotasEnvio(0, 0)), 1);
    EXPECT_EQ(conta(handle.ListaNotasRetorno(pk)), 1);
    m_db.Execute({QStringLiteral("UPDATE NFE SET TEXTORETORNO = 'Autorizado o uso da NF-e', "
                                 "NUMPROTOCOLOREC = '999' WHERE PK_PEDIDONOTA = %1").arg(pk)});
    EXPECT_EQ(conta(handle.ListaNotasEnvio(0, 0)), 0);
    EXPECT_EQ(conta(handle.ListaNotasRetorno(0)), 0);
    EXPECT_EQ(conta(handle.ListaNotasDanfe(0, 100, handle.InicioLista, handle.FimLista)), 1);
    EXPECT_EQ(conta(handle.ListaNotasDanfe(0, 0, handle.InicioLista.addDays(-5), handle.InicioLista)), 0);
    EXPECT_EQ(conta(handle.ListaNotasXml(handle.InicioLista, handle.FimLista)), 1);
}

TEST(NfeTrataTexto, MaiusculasSemAcentosECaracteresGuardados)
{
    const struct {
        const char* entrada;
        const char* esperado;
    } casos[] = {
        {"A & B", "A & B"},
        {"Pão <de> 'Queijo'", "PAO <DE> 'QUEIJO'"},
        {"Nº 1ª  vez!", "N 1  VEZ "},
        {"ação´`", "ACAO "},
        {"50°C\x1f", "50 C"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TNfeSpedHandle::TrataTexto(QString::fromUtf8(caso.entrada)), QString::fromUtf8(caso.esperado))
            << caso.entrada;
}

TEST(NfeValores, ArredondamentoDecimal)
{
    TKxDecimal v;
    TKxDecimal::TryParse("2.675", &v);
    EXPECT_EQ(TNfeSpedHandle::Dinheiro(v), "2.68");
    TKxDecimal::TryParse("-2.675", &v);
    EXPECT_EQ(TNfeSpedHandle::Dinheiro(v), "-2.68");
    TKxDecimal::TryParse("1.23456", &v);
    EXPECT_EQ(TNfeSpedHandle::Quantidade(v), "1.2346");
    EXPECT_EQ(TNfeSpedHandle::Peso(v), "1.235");
    EXPECT_EQ(TNfeSpedHandle::ValorUnitario(v), "1.2345600000");
}

}  // namespace
