// The sales-order screen's data page beyond the header: the delivery fields
// saved with the order and the CEP look-up that fills the address; the
// payment conditions offered by the client's own; custom instalments
// recomputed before the save; the chemical-licence checks of client and
// carrier; and the serial numbers the release asks of the items.
#include "frmpedidosaida_fixture.h"

#include "frapedidosaidadados.h"

#include "kxdbcheckbox.h"
#include "kxdbedit.h"

#include "config.h"
#include "hintmanager.h"
#include "kxconnection.h"
#include "kxlocatecode.h"
#include "pedidonotacondpagto.h"
#include "pedidosaida.h"

#include <QLabel>
#include <QPushButton>

namespace frmpedidosaida_entrega_test {
namespace {

using Teste = FrmPedidoSaidaTest;

TKxField* Campo(TfrmPedidoSaida* tela, const char* nome)
{
    return tela->Pedido()->GetInternalDataSet()->FindField(QString::fromLatin1(nome));
}

// The texts of the hints on screen now.
QStringList Dicas()
{
    QStringList textos;
    for (const QPointer<QWidget>& dica : GetHintManager()->Hints())
        if (dica)
            for (QLabel* rotulo : dica->findChildren<QLabel*>())
                textos << rotulo->text();
    return textos;
}

TEST_F(Teste, DeliveryFieldsSavedWithTheOrder)
{
    const qint64 chave = PedidoSalvo(1);
    TfrmPedidoSaida* tela = Abre("actPedidoSaida");
    MostraPedido(chave);
    tela->ToolNavigator1->ButtonClick(nbEditar);
    ASSERT_TRUE(tela->Pedido()->IsEditing());
    // Bound where the user types them, on the delivery tab.
    for (QWidget* campo : std::initializer_list<QWidget*>{tela->fraDados->CepCliFor, tela->fraDados->EnderecoEntrega,
                                                         tela->fraDados->EntregaRetira, tela->fraDados->ObsEntrega,
                                                         tela->fraDados->FK_MUNICIPIO_Prest})
        EXPECT_TRUE(tela->fraDados->tbsEntrega->isAncestorOf(campo)) << campo->objectName().toStdString();
    for (const char* nome : {"CEPENTREGA", "ENDERECOENTREGA", "ENTREGARETIRA", "OBSENTREGA", "FK_MUNICIPIO_PREST"})
        ASSERT_NE(Campo(tela, nome), nullptr) << nome;
    Campo(tela, "CEPENTREGA")->SetAsString(QStringLiteral("20040002"));
    Campo(tela, "ENDERECOENTREGA")->SetAsString(QStringLiteral("AV. RIO BRANCO, 1"));
    tela->fraDados->EntregaRetira->click();
    Campo(tela, "OBSENTREGA")->SetAsString(QStringLiteral("PORTARIA 2"));
    Campo(tela, "FK_MUNICIPIO_PREST")->SetAsInteger(1);
    {
        TKxScriptedMessageSink caixas;
        tela->ToolNavigator1->ButtonClick(nbGravar);
        ASSERT_FALSE(tela->Pedido()->IsEditing()) << caixas.Texts().join('|').toStdString();
    }
    EXPECT_EQ(Texto(QStringLiteral("SELECT CEPENTREGA, ENDERECOENTREGA, ENTREGARETIRA, OBSENTREGA, FK_MUNICIPIO_PREST "
                                   "FROM PEDIDOSAIDA WHERE PK_PEDIDONOTA = %1")
                        .arg(chave)),
              "20040002 AV. RIO BRANCO, 1 1 PORTARIA 2 1");
}

TEST_F(Teste, LeavingTheCepFillsAnEmptyAddress)
{
    struct Caso {
        const char* Nome;
        const char* Servico;  // the company's UtilizaCepOnLine
        bool Editando;
        const char* Digitado;  // the address before the look-up
        TfrmPedidoSaida::TEnderecoCep Resposta;
        int Consultas;
        const char* Endereco;
    };
    const Caso casos[] = {
        {"street, district and city", "1", true, "", {"Rua Sete", "Centro", "Niteroi", "rj"}, 1,
         "RUA SETE - CENTRO / NITEROI/RJ"},
        {"street only", "1", true, "", {"Rua Sete", "", "", ""}, 1, "RUA SETE"},
        {"street and city without district", "1", true, "", {"Rua Sete", "", "Niteroi", "RJ"}, 1,
         "RUA SETE / NITEROI/RJ"},
        {"what the user typed is kept", "1", true, "MINHA RUA", {"Rua Sete", "Centro", "Niteroi", "RJ"}, 1,
         "MINHA RUA"},
        {"an answer without street changes nothing", "1", true, "", {"", "Centro", "Niteroi", "RJ"}, 1, ""},
        {"service not used", "0", true, "", {"Rua Sete", "", "", ""}, 0, ""},
        {"order not being edited", "1", false, "", {"Rua Sete", "", "", ""}, 0, ""},
    };
    const qint64 chave = PedidoSalvo(1);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        Preferencia(QStringLiteral("UTILIZACEPONLINE = '%1'").arg(QString::fromLatin1(caso.Servico)));
        m_db.Execute({QStringLiteral("UPDATE PEDIDOSAIDA SET CEPENTREGA = '24020000', ENDERECOENTREGA = '%1' "
                                     "WHERE PK_PEDIDONOTA = %2")
                          .arg(QString::fromLatin1(caso.Digitado))
                          .arg(chave)});
        QStringList consultados;
        TfrmPedidoSaida::Hooks.ConsultaCep = [&](const QString& cep) {
            consultados << cep;
            return caso.Resposta;
        };
        TfrmPedidoSaida* tela = Abre("actPedidoSaida");
        MostraPedido(chave);
        if (caso.Editando)
            tela->ToolNavigator1->ButtonClick(nbEditar);
        tela->CepCliForExit();
        EXPECT_EQ(consultados.size(), caso.Consultas);
        if (caso.Consultas > 0) {
            EXPECT_EQ(consultados.value(0), "24020000");
        }
        EXPECT_EQ(Campo(tela, "ENDERECOENTREGA")->AsString().trimmed(), caso.Endereco);
        if (caso.Editando) {
            TKxScriptedMessageSink caixas({IDYES});
            tela->ToolNavigator1->ButtonClick(nbCancelar);
        }
        m_tela->DestroyForm();
        m_tela.reset();
    }
}

// Conditions: 1 at sight (no rows), 5 custom (no rows), 30 (30 days), 60 (30 and 60 days).
TEST_F(Teste, PaymentConditionsOfferedByTheClientsOwn)
{
    m_db.Execute({
        "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (30, '30 DIAS')",
        "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (60, '30/60 DIAS')",
        "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (1, 30, 30, 100)",
        "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (2, 60, 30, 50)",
        "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (3, 60, 60, 50)",
    });
    struct Caso {
        const char* Nome;
        const char* Ajuste;     // CONFIGGERAL.CONDPAGTOPORCLIENTE
        const char* DoCliente;  // the client's condition
        const char* Oferecidas;
    };
    const Caso casos[] = {
        {"client at 30 days", "1", "30", "1|5|30"},
        {"client at 60 days", "1", "60", "1|5|30|60"},
        {"client at sight", "1", "1", "1|5"},
        {"client without a condition", "1", "NULL", "1|5|30|60"},
        {"setting off", "0", "30", "1|5|30|60"},
    };
    const qint64 chave = PedidoSalvo(1);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET CONDPAGTOPORCLIENTE = '%1'").arg(QString::fromLatin1(caso.Ajuste)),
                      QStringLiteral("UPDATE ALLCLIFOR SET FK_CONDPAGTO = %1 WHERE PK_CLIFOR = 100")
                          .arg(QString::fromLatin1(caso.DoCliente))});
        GetConfigGeral()->Load();
        TfrmPedidoSaida* tela = Abre("actPedidoSaida");
        MostraPedido(chave);
        tela->ToolNavigator1->ButtonClick(nbEditar);
        tela->FiltraCondicaoPagamento();
        const QString condicao = tela->fraDados->FK_CONDPAGTO->LocateWhere();
        EXPECT_EQ(Texto(QStringLiteral("SELECT PK_CONDPAGTO FROM FATCONDPAGTO%1 ORDER BY PK_CONDPAGTO")
                            .arg(condicao.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condicao)),
                  caso.Oferecidas);
        {
            TKxScriptedMessageSink caixas({IDYES});
            tela->ToolNavigator1->ButtonClick(nbCancelar);
        }
        // Outside editing the look-up offers every condition again.
        tela->FiltraCondicaoPagamento();
        EXPECT_TRUE(tela->fraDados->FK_CONDPAGTO->LocateWhere().isEmpty());
        m_tela->DestroyForm();
        m_tela.reset();
    }
}

// The order's financial total is 164,00; the rows were typed when it was
// another, so their values are stale.
TEST_F(Teste, CustomInstalmentsRecomputedBeforeTheSave)
{
    struct TParcela {
        const char* Percentual;
        const char* Valor;
    };
    struct Caso {
        const char* Nome;
        QVector<TParcela> Parcelas;
        bool Salvo;
        const char* Centavos;  // the values saved, by due date
    };
    const Caso casos[] = {
        {"halves", {{"50", "10"}, {"50", "10"}}, true, "8200|8200"},
        // 54,67 + 54,67 + 54,67 would be 164,01: the last takes the rest.
        {"thirds", {{"33.3333", "1"}, {"33.3333", "1"}, {"33.3334", "1"}}, true, "5467|5467|5466"},
        {"a row typed by value keeps it", {{"0", "64"}, {"60.9756", "1"}}, true, "6400|10000"},
        {"rows that do not make the total", {{"50", "10"}, {"40", "10"}}, false, ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        const qint64 chave = PedidoSalvo(1);
        m_db.Execute({QStringLiteral("UPDATE PEDIDONOTA SET TOTALGERAL = 164, TOTALGERALFINANCEIRO = 164 "
                                     "WHERE PK_PEDIDONOTA = %1")
                          .arg(chave)});
        TfrmPedidoSaida* tela = Abre("actPedidoSaida");
        MostraPedido(chave);
        tela->ToolNavigator1->ButtonClick(nbEditar);
        TPedidoSaida* pedido = tela->Pedido();
        ASSERT_EQ(pedido->GetFieldAsDecimal(TPedidoNota::totalGeralFinanceiro), Dec("164"));
        // Only a condition of special kind 5 or 7 takes custom instalments.
        EXPECT_FALSE(tela->fraDados->btPagamentoCustomizavel->isEnabled());
        pedido->SetFieldAsInteger(TPedidoNota::fk_condPagto, 5);
        EXPECT_TRUE(tela->fraDados->btPagamentoCustomizavel->isEnabled());
        TPedidoNotaCondPagto* parcelas = pedido->GetCondPagtoCustom();
        int dia = 10;
        for (const TParcela& p : caso.Parcelas) {
            parcelas->Append();
            parcelas->SetFieldDecimal(TPedidoNotaCondPagto::percentual, Dec(p.Percentual));
            parcelas->SetFieldDecimal(TPedidoNotaCondPagto::valor, Dec(p.Valor));
            parcelas->SetFieldAsDateTime(TPedidoNotaCondPagto::datapagto,
                                         QDateTime(GetDefaultConnection()->DATE().addDays(dia), QTime()));
            parcelas->Post();
            dia += 30;
        }
        TKxScriptedMessageSink caixas;
        tela->ToolNavigator1->ButtonClick(nbGravar);
        EXPECT_EQ(pedido->IsEditing(), !caso.Salvo) << caixas.Texts().join('|').toStdString();
        if (!caso.Salvo) {
            EXPECT_EQ(caixas.Texts(), QStringList{"Rateio da Cond. de Pagamento difere do total da Nota."});
            caixas.Answer(IDYES);
            tela->ToolNavigator1->ButtonClick(nbCancelar);
        }
        EXPECT_EQ(Texto(QStringLiteral("SELECT FK_CONDPAGTO FROM PEDIDONOTA WHERE PK_PEDIDONOTA = %1").arg(chave)),
                  caso.Salvo ? "5" : "1");
        EXPECT_EQ(Texto(QStringLiteral("SELECT CAST(VALOR * 100 AS INTEGER) FROM PEDIDONOTACONDPAGTO "
                                       "WHERE FK_PEDIDONOTA = %1 ORDER BY DATAPAGTO")
                            .arg(chave)),
                  caso.Centavos);
        m_tela->DestroyForm();
        m_tela.reset();
    }
}

TEST_F(Teste, ChemicalLicencesOfClientAndCarrier)
{
    m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, TRANSPORTADORA, SITUACAO) "
                  "VALUES (300, 'TRANSP', 'TRANSP', '1', 'A')"});
    struct Caso {
        const char* Nome;
        qint64 Parte;
        const char* Validade;  // of the party's licence; "" none
        bool Transportadora;
        QString Aviso;
        bool Limpo;
        QString Dica;
    };
    const QDate hoje = GetDefaultConnection()->DATE();
    const QString amanha = hoje.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString ontem = hoje.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    const QByteArray amanhaTexto = amanha.toLatin1();
    const QByteArray ontemTexto = ontem.toLatin1();
    const Caso casos[] = {
        {"client with a valid licence", 100, amanhaTexto.constData(), false, QString(), false,
         QStringLiteral("Lic. Num: L1, Orgão: PF, Validade: ") + hoje.addDays(1).toString(QStringLiteral("dd/MM/yyyy"))},
        {"client without licences", 100, "", false, QString(), false, QString()},
        {"client with an expired licence", 100, ontemTexto.constData(), false,
         QStringLiteral("Cliente está com Licença(s) Quimica(s) vencida(s), Verifique."), true, QString()},
        {"carrier with a valid licence", 300, amanhaTexto.constData(), true, QString(), false, QString()},
        {"carrier with an expired licence", 300, ontemTexto.constData(), true,
         QStringLiteral("Transportadora está com Licença(s) Quimica(s) vencida(s), Verifique."), true, QString()},
    };
    const qint64 chave = PedidoSalvo(1);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({"DELETE FROM LICENCAQUIMICA"});
        if (*caso.Validade)
            m_db.Execute({QStringLiteral("INSERT INTO LICENCAQUIMICA (PK_LICQUIMICA, NUMLIC, ORGAO, VALIDADE, FK_CLIFOR) "
                                         "VALUES (1, 'L1', 'PF', '%1', %2)")
                              .arg(QString::fromLatin1(caso.Validade))
                              .arg(caso.Parte)});
        TfrmPedidoSaida* tela = Abre("actPedidoSaida");
        MostraPedido(chave);
        tela->ToolNavigator1->ButtonClick(nbEditar);
        GetHintManager()->HideHints();
        TKxScriptedMessageSink caixas;
        const int coluna = caso.Transportadora ? TPedidoNota::fk_transp : TPedidoNota::fk_clifor;
        tela->Pedido()->SetFieldAsInteger(coluna, int(caso.Parte));
        if (caso.Transportadora)
            tela->FK_TRANSPExit();
        else
            MensagemDe([&] { tela->FK_CLIFORExit(); });
        EXPECT_EQ(caixas.Texts(), caso.Aviso.isEmpty() ? QStringList() : QStringList{caso.Aviso});
        EXPECT_EQ(tela->Pedido()->GetInternalDataSet()->FieldByName(caso.Transportadora ? QStringLiteral("FK_TRANSP")
                                                                                          : QStringLiteral("FK_CLIFOR"))
                      ->IsNull(),
                  caso.Limpo);
        const QStringList dicas = Dicas();
        if (caso.Dica.isEmpty())
            EXPECT_FALSE(dicas.join('|').contains(QStringLiteral("Lic. Num:"))) << dicas.join('|').toStdString();
        else
            EXPECT_TRUE(dicas.join('|').contains(caso.Dica)) << dicas.join('|').toStdString();
        GetHintManager()->HideHints();
        caixas.Answer(IDYES);
        tela->ToolNavigator1->ButtonClick(nbCancelar);
        m_tela->DestroyForm();
        m_tela.reset();
    }
}

// P1 belongs to group 9; the cases run in order on one database, each adding
// what it says to what the ones before left.
TEST_F(Teste, ReleaseAsksTheSerialNumbersOfTheItems)
{
    m_db.Execute({"INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (9, 'GRUPO')",
                  "UPDATE FATPRODUTO SET FK_GRUPOPROD = 9 WHERE PK_PRODUTO = 'P1'",
                  "INSERT INTO PRODUTOLOTE (PK_PRODUTOLOTE, FK_PRODUTO, DATAENTRADA) VALUES (1, 'P1', '2026-01-01')",
                  "INSERT INTO PRODUTOLOTEREGISTRO (PK_PRODUTOLOTEREGISTRO, FK_PRODUTOLOTE, REGISTRO) VALUES (101, 1, 'S1')",
                  "INSERT INTO GRUPOLOTE (PK_GRUPOLOTE, FK_GRUPOPROD) VALUES (2, 8)",
                  "INSERT INTO GRUPOLOTEREGISTRO (PK_GRUPOLOTEREGISTRO, FK_GRUPOLOTE, REGISTRO, "
                  "FK_PRODUTOLOTEREGISTROSTATUS) VALUES (301, 2, 'G1', 2)"});
    struct Caso {
        const char* Nome;
        const char* NrSerieItem;
        QStringList Preparo;  // %1: the order's item
        int Status;
    };
    const QString semSerie = QStringLiteral("Produto: P1 , está sem número de série.");
    const Caso casos[] = {
        {"the company does not ask", "0", {"INSERT INTO GRUPOLOTE (PK_GRUPOLOTE, FK_GRUPOPROD) VALUES (1, 9)"}, 3},
        {"the product's group keeps none", "1", {"UPDATE GRUPOLOTE SET FK_GRUPOPROD = 7 WHERE PK_GRUPOLOTE = 1"}, 3},
        {"an item without serial number", "1", {"UPDATE GRUPOLOTE SET FK_GRUPOPROD = 9 WHERE PK_GRUPOLOTE = 1"}, 1},
        {"a serial of the product's lot", "1",
         {"INSERT INTO ITEMPEDIDOPRODLOTEREGISTRO (PK_ITEMPEDIDOPRODLOTEREGISTRO, FK_ITEMPEDIDO, "
          "FK_PRODUTOLOTEREGISTRO) VALUES (%1, %1, 101)"},
         3},
        {"by group, a lot's serial does not count", "1",
         {"UPDATE CONFIGGERAL SET REGISTROPORGRUPO = '1'",
          "INSERT INTO ITEMPEDIDOPRODLOTEREGISTRO (PK_ITEMPEDIDOPRODLOTEREGISTRO, FK_ITEMPEDIDO, "
          "FK_PRODUTOLOTEREGISTRO) VALUES (%1, %1, 101)"},
         1},
        {"by group, a group's serial", "1",
         {"INSERT INTO ITEMPEDIDOGRUPOLOTEREGISTRO (PK_ITEMPEDIDOGRUPOLOTEREGISTRO, FK_ITEMPEDIDO, "
          "FK_GRUPOLOTEREGISTRO) VALUES (%1, %1, 301)"},
         3},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        const qint64 chave = PedidoSalvo(1);
        const qint64 item = ItemDoPedido(chave);
        Preferencia(QStringLiteral("NRSERIEITEM = '%1'").arg(QString::fromLatin1(caso.NrSerieItem)));
        QStringList preparo;
        for (const QString& sql : caso.Preparo)
            preparo << (sql.contains(QLatin1String("%1")) ? sql.arg(item) : sql);
        m_db.Execute(preparo);
        GetConfigGeral()->Load();
        TfrmPedidoSaida* tela = Abre("actPedidoSaida");
        MostraPedido(chave);
        TKxScriptedMessageSink caixas({IDYES});
        tela->fraOperacoes->actLiberarPedido->trigger();
        EXPECT_EQ(StatusGravado(chave), caso.Status);
        EXPECT_EQ(caixas.Texts(), caso.Status == 3 ? QStringList{"Confirma Liberação de Pedido?"} : QStringList{semSerie});
        m_tela->DestroyForm();
        m_tela.reset();
    }
}

} // namespace
} // namespace frmpedidosaida_entrega_test
