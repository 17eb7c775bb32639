// The processes of upper areas a note runs when they are installed (standard
// messages after the note's post, the Simples Nacional CSOSN before an item's
// post), the formula's cost centre of an incoming item, and the save of a
// document that meets another workstation's change.
#include "documentos_fixture.h"

#include "gravadocumento.h"
#include "itemcentrocusto.h"
#include "itemnotaentrada.h"
#include "itemnotasaida.h"
#include "notaentrada.h"
#include "notasaida.h"

#include "kxmessagesink.h"

#include <chrono>
#include <thread>

class LacunasTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        DocumentosTest::SetUp();
        m_db.Execute({
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDDEFAULT, ENDERECO, FK_UF) "
            "VALUES (1002, 100, 1, '1', '1', 'RUA DA ENTREGA', 'RJ')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE) VALUES ('1', 'UM', '1', 'NF')",
            "UPDATE FATPREFERENCIA SET FK_SERIENOTASAIDA = '1', FK_SERIENOTA = '1'",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO) VALUES (3, 'SAIDA')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, MACROATIVA, FK_OPERFISICA, FK_SITTRIBUTARIA, "
            "FK_SITTRIBPIS, FK_SITTRIBCOFINS, CALCULAIMPOSTO) VALUES ('VENDAPJ', 'VENDA PJ', '1', '1', 3, '100', '01', "
            "'01', '0')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, MACROATIVA) VALUES ('VENDAPF', 'VENDA PF', '1', '1')",
            "INSERT INTO FATAUTOMACAOMACRO (PK_AUTOMACAOMACRO, DESCRICAO) VALUES (10, 'REVENDA')",
            "INSERT INTO FATAUTOMACAOMACROADJ (PK_AUTOMACAOMACROADJ, FK_AUTOMACAOMACRO, FK_OPERNOTA, FK_UF, "
            "FK_UFDESTINO, FK_MACROPF, FK_MACROPJ) VALUES (1, 10, 1, 'SP', 'RJ', 'VENDAPF', 'VENDAPJ')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, FK_AUTOMACAOMACRO, "
            "FK_UNIDADEVENDA, FK_UNIDADECOMPRA, PESOLIQUIDO, PESOBRUTO, PRODATIVO, CST1DIGITO) "
            "VALUES ('P001', 'PRODUTO UM', 'P UM', 'P', 10, 'UN', 'UN', 1.5, 2, '1', '0')",
        });
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        m_hooksNota = TNotaSaida::Hooks;
        m_hooksPedido = TPedidoNota::Hooks;
    }

    void TearDown() override
    {
        TNotaSaida::Hooks = m_hooksNota;
        TPedidoNota::Hooks = m_hooksPedido;
    }

    void NovaNotaSaida(TNotaSaida& nota)
    {
        nota.LoadByPk(-1);
        nota.Append();
        nota.SetFieldAsInteger(TNotaSaida::fk_operNota, 1);
        nota.SetFieldAsInteger(TNotaSaida::fk_clifor, 100);
        nota.SetFieldAsInteger(TNotaSaida::fk_condPagto, 1);
    }

    static void NovoItem(TItemPedidoNota* item, const char* quantidade, const char* unitario)
    {
        item->Append();
        item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P001"));
        item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec(quantidade));
        item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec(unitario));
        item->Post();
    }

    // A saved outgoing note of one item; answers its key.
    QVariant NotaGravada()
    {
        TNotaSaida nota;
        NovaNotaSaida(nota);
        NovoItem(nota.GetItems(), "2", "10");
        Salva(nota);
        return nota.PKValue();
    }

    QString Coluna(const char* coluna, const QVariant& chave)
    {
        return kxsql::Select(m_db.Connection(),
                             QStringLiteral("SELECT %1 FROM NOTASAIDA WHERE PK_PEDIDONOTA = :K")
                                 .arg(QString::fromLatin1(coluna)),
                             {{QStringLiteral("K"), chave}})[0][0]
            .toString();
    }

    TNotaSaida::THooks m_hooksNota;
    TPedidoNota::THooks m_hooksPedido;
};

TEST_F(LacunasTest, NoteHooksRunAtTheirMomentAndAreSkippedWhenAbsent)
{
    // Absent: items and the note post as before.
    TNotaSaida::Hooks = {};
    {
        TNotaSaida nota;
        NovaNotaSaida(nota);
        NovoItem(nota.GetItems(), "1", "5");
        nota.Post();
        EXPECT_FALSE(nota.IsEditing());
    }

    QStringList chamadas;
    TNotaSaida::Hooks.AtualizaCSOSN = [&chamadas](TItemPedidoNota* item) {
        // Still before the post: what it writes is posted with the item.
        chamadas << QStringLiteral("CSOSN %1").arg(item->IsEditing() ? "editando" : "gravado");
        item->SetFieldAsInteger(TItemPedidoNota::Fk_CSOSN, 102);
    };
    TNotaSaida::Hooks.GeraMensagens = [&chamadas](TNotaSaida* nota, bool limpar) {
        chamadas << QStringLiteral("Mensagens %1 %2")
                        .arg(nota->IsEditing() ? "editando" : "gravada", limpar ? "limpando" : "sem limpar");
    };

    TNotaSaida nota;
    NovaNotaSaida(nota);
    NovoItem(nota.GetItems(), "2", "10");
    EXPECT_EQ(chamadas, QStringList{QStringLiteral("CSOSN editando")});
    EXPECT_EQ(nota.GetItems()->GetFieldAsInteger(TItemPedidoNota::Fk_CSOSN), 102);
    chamadas.clear();
    nota.Post();
    EXPECT_EQ(chamadas, QStringList{QStringLiteral("Mensagens gravada sem limpar")});

    // Incoming note items take the CSOSN as their last step too; the
    // incoming note generates no standard messages.
    chamadas.clear();
    TNotaEntrada entrada;
    entrada.LoadByPk(-1);
    entrada.Append();
    entrada.SetFieldAsInteger(TNotaEntrada::fk_operNota, 1);
    entrada.SetFieldAsInteger(TNotaEntrada::fk_clifor, 100);
    entrada.SetFieldAsInteger(TNotaEntrada::fk_condPagto, 1);
    TItemNotaEntrada* itens = entrada.GetItems();
    itens->ExigeCentroCusto = false;
    itens->Append();
    itens->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P001"));
    itens->SetFieldAsInteger(TItemPedidoNota::fk_operNota, 1);
    itens->SetFieldAsString(TItemPedidoNota::fk_macro, QStringLiteral("M1"));
    itens->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, QStringLiteral("UN"));
    itens->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, 1);
    itens->SetFieldAsString(TItemPedidoNota::descricao, QStringLiteral("Produto P001"));
    itens->SetFieldAsString(TItemPedidoNota::descricaoRed, QStringLiteral("P001"));
    itens->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("1"));
    itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec("3"));
    itens->Post();
    EXPECT_EQ(chamadas, QStringList{QStringLiteral("CSOSN editando")});
}

// Another workstation holds a change to the note's row and commits while this
// save waits: the save meets an update conflict.
class OutraEstacao {
public:
    OutraEstacao(TKxConnection* conexao, const QVariant& chave) : m_conexao(conexao)
    {
        m_conexao->StartTransaction();
        kxsql::Exec(m_conexao, QStringLiteral("UPDATE NOTASAIDA SET NOSSOPEDIDO = 'OUTRA' WHERE PK_PEDIDONOTA = :K"),
                    {{QStringLiteral("K"), chave}});
        m_commit = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            m_conexao->Commit();
        });
    }
    ~OutraEstacao()
    {
        if (m_commit.joinable())
            m_commit.join();
    }

private:
    TKxConnection* m_conexao;
    std::thread m_commit;
};

TEST_F(LacunasTest, SaveMeetingAnotherWorkstationsChangeIsRetriedUnlessAQuestionWasAsked)
{
    const QVariant chave = NotaGravada();
    TKxConnection* outra = m_db.NewConnection();

    // What the retry is for: saved once, the note meets the conflict.
    {
        TNotaSaida nota;
        ASSERT_TRUE(nota.LoadByPk(chave));
        nota.Edit();
        nota.SetFieldAsString(TNotaSaida::seuPedido, QStringLiteral("PRIMEIRO"));
        bool conflito = false;
        {
            OutraEstacao estacao(outra, chave);
            try {
                Salva(nota);
            } catch (const EKxDatabaseError& error) {
                conflito = error.IsUpdateConflict();
            }
        }
        ASSERT_TRUE(conflito);
        EXPECT_EQ(Coluna("SEUPEDIDO", chave), QString());
        EXPECT_EQ(Coluna("NOSSOPEDIDO", chave), QStringLiteral("OUTRA"));
    }

    // Repeated whole: both workstations' changes stay.
    m_db.Execute({"UPDATE NOTASAIDA SET NOSSOPEDIDO = NULL"});
    {
        TNotaSaida nota;
        ASSERT_TRUE(nota.LoadByPk(chave));
        nota.Edit();
        nota.SetFieldAsString(TNotaSaida::seuPedido, QStringLiteral("SEGUNDO"));
        {
            OutraEstacao estacao(outra, chave);
            GravaDocumento(&nota);
        }
        EXPECT_FALSE(nota.IsEditing());
        EXPECT_EQ(Coluna("SEUPEDIDO", chave), QStringLiteral("SEGUNDO"));
        EXPECT_EQ(Coluna("NOSSOPEDIDO", chave), QStringLiteral("OUTRA"));
    }

    // A question asked inside the save: the user is told, nothing is saved,
    // and the note keeps its change for the next save.
    m_db.Execute({"UPDATE NOTASAIDA SET NOSSOPEDIDO = NULL"});
    {
        TKxScriptedMessageSink caixas{IDYES};
        TPedidoNota::Hooks.CalculaComissoes = [](TPedidoNota*) { Pergunta(QStringLiteral("Recalcular comissões?")); };
        TNotaSaida nota;
        ASSERT_TRUE(nota.LoadByPk(chave));
        nota.Edit();
        nota.SetFieldAsString(TNotaSaida::seuPedido, QStringLiteral("TERCEIRO"));
        {
            OutraEstacao estacao(outra, chave);
            EXPECT_EQ(MensagemDe([&] { GravaDocumento(&nota); }),
                      QString::fromUtf8(MsgDocumentoAlteradoOutraEstacao));
        }
        // Asked at the post and again before the rows are written: one attempt only.
        EXPECT_EQ(caixas.Texts(),
                  QStringList({QStringLiteral("Recalcular comissões?"), QStringLiteral("Recalcular comissões?")}));
        EXPECT_EQ(Coluna("SEUPEDIDO", chave), QStringLiteral("SEGUNDO"));
        EXPECT_EQ(Coluna("NOSSOPEDIDO", chave), QStringLiteral("OUTRA"));

        TPedidoNota::Hooks.CalculaComissoes = {};
        GravaDocumento(&nota);
        EXPECT_EQ(Coluna("SEUPEDIDO", chave), QStringLiteral("TERCEIRO"));
        EXPECT_EQ(Coluna("NOSSOPEDIDO", chave), QStringLiteral("OUTRA"));
    }
}

// An incoming item takes its formula's cost centre before the post when the
// formula's appropriation allows it: into the current row, or as a row of the
// whole quantity when the item has none.
TEST_F(LacunasTest, IncomingItemTakesTheFormulasCostCentreWhenAllowed)
{
    m_db.Execute({
        "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_APROPFINAN, FK_CENTROCUSTO) VALUES ('ENT10', 'COMPRA', 7, 10)",
        "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_APROPFINAN, FK_CENTROCUSTO) VALUES ('ENT12', 'COMPRA', 7, 12)",
    });
    const struct {
        const char* Formula;
        bool Exige;
        int CentroExistente;  // 0: the item has no cost-centre row
        const char* Esperado; // "centro:quantidade" of each row
    } casos[] = {
        {"ENT10", true, 0, "10:4.0000"},  {"ENT10", true, 11, "10:1.0000"}, {"ENT12", true, 0, ""},
        {"ENT12", true, 11, "11:1.0000"}, {"ENT10", false, 0, ""},          {"M1", true, 11, "11:1.0000"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.Formula) + (caso.Exige ? " exige " : " livre ") +
                     std::to_string(caso.CentroExistente));
        TNotaEntrada entrada;
        entrada.LoadByPk(-1);
        entrada.Append();
        entrada.SetFieldAsInteger(TNotaEntrada::fk_operNota, 1);
        entrada.SetFieldAsInteger(TNotaEntrada::fk_clifor, 100);
        entrada.SetFieldAsInteger(TNotaEntrada::fk_condPagto, 1);
        TItemNotaEntrada* item = entrada.GetItems();
        item->ExigeCentroCusto = caso.Exige;
        item->Append();
        item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P001"));
        item->SetFieldAsInteger(TItemPedidoNota::fk_operNota, 1);
        item->SetFieldAsString(TItemPedidoNota::fk_macro, QString::fromLatin1(caso.Formula));
        item->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, QStringLiteral("UN"));
        item->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, 1);
        item->SetFieldAsString(TItemPedidoNota::descricao, QStringLiteral("Produto P001"));
        item->SetFieldAsString(TItemPedidoNota::descricaoRed, QStringLiteral("P001"));
        item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("4"));
        item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec("3"));
        TItemCentroCusto* centros = item->GetCentroCustos();
        if (caso.CentroExistente) {
            centros->Append();
            centros->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto, caso.CentroExistente);
            centros->SetFieldDecimal(TItemCentroCusto::quantidade, Dec("1"));
            centros->Post();
        }
        item->Post();
        QStringList linhas;
        for (centros->First(); !centros->Eof(); centros->Next())
            linhas << QStringLiteral("%1:%2").arg(centros->GetFieldAsInteger(TItemCentroCusto::fk_centroCusto))
                          .arg(centros->GetFieldAsDecimal(TItemCentroCusto::quantidade).ToString());
        EXPECT_EQ(linhas.join(QLatin1Char(';')), QString::fromLatin1(caso.Esperado));
    }
}
