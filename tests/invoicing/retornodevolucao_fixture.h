#pragma once

// A sale to client 100 (note 901, number 000777, series "1", 10/03/2026,
// NF-e key on file) of three items: 10 of P1 (4 already back, cost centre 10),
// 5 of P2 and 4 of P3; an entry operation of devolution (60) and formula M1
// pointing to its shipment (MR), service (MS), devolution (MD) and transfer
// (MT) formulas; the helpers type what comes back and what the
// transformed-material editor adds.
#include "lancamentos_fixture.h"

#include "retornodevolucaohandle.h"

#include "itemcentrocusto.h"
#include "itemnota.h"
#include "itemnotaentrada.h"
#include "itemnotalink.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "notaentrada.h"
#include "notalink.h"
#include "pedidonotamensagem.h"

#include <QMap>

class RetornoDevolucaoTest : public LancamentosTest {
protected:
    void SetUp() override
    {
        LancamentosTest::SetUp();
        m_db.Execute({
            "UPDATE ALLEMPRESAS SET CNPJ = '11222333000144' WHERE PK_EMPRESAS = 1",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P1', 'CHAPA', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P2', 'BARRA', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P3', 'TUBO', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('T1', 'TUBO CORTADO', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('T2', 'TUBO DOBRADO', 'UN')",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (1, 'SAIDA', 1)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (2, 'RETORNO', 1)",
            "UPDATE FATOPERNOTA SET BENEFICIAMENTO = '0', SENTIDO = 'S' WHERE PK_OPERNOTA = 1",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO, DEVOLUCAO, BENEFICIAMENTO) "
            "VALUES (60, 'DEVOLUCAO', 'E', '1', '0')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('5202', 'DEVOLUCAO')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_OPERFISICA) VALUES ('MR', 'REMESSA', 2)",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_OPERFISICA) VALUES ('MS', 'SERVICO', 2)",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_OPERFISICA) VALUES ('MD', 'DEVOLUCAO', 2)",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_OPERFISICA) VALUES ('MT', 'TRANSFERENCIA', 2)",
            "UPDATE FATMACRO SET FK_MACROREMESSA = 'MR', FK_MACROSERVICO = 'MS', FK_MACRODEVOLUCAO = 'MD', "
            "FK_MACROTRANSF = 'MT' WHERE PK_MACRO = 'M1'",
        });
        // The sale: 10 of P1 (4 already back, cost centre 10), 5 of P2, 4 of P3.
        InsereNota(901, true, {{QStringLiteral("NUMERO"), QStringLiteral("000777")}}, 2);
        InsereItem(90101, 901, true, "P1", "10", "5", {{QStringLiteral("FK_CFOP"), QStringLiteral("5202")}},
                   {{QStringLiteral("QTDDEVOLVIDA"), D("4")}});
        InsereItem(90102, 901, true, "P2", "5", "2", {{QStringLiteral("FK_CFOP"), QStringLiteral("5202")}});
        InsereItem(90103, 901, true, "P3", "4", "3", {{QStringLiteral("FK_CFOP"), QStringLiteral("5202")}});
        Insere(QStringLiteral("ITEMCENTROCUSTO"), {{QStringLiteral("PK_ITEMCENTROCUSTO"), 9001},
                                                    {QStringLiteral("FK_CENTROCUSTO"), 10},
                                                    {QStringLiteral("FK_ITEMPEDIDONOTA"), 90101},
                                                    {QStringLiteral("QUANTIDADE"), D("10")}});
        Insere(QStringLiteral("NFE"), {{QStringLiteral("PK_PEDIDONOTA"), 901},
                                        {QStringLiteral("ID_NFE"), QStringLiteral("NFe35260311222333000144550010000007771")}});
        m_sink = std::make_unique<TKxScriptedMessageSink>();
    }

    void Filtros(TRetornoDevolucaoHandle& h, int modo)
    {
        h.Empresa = 1;
        h.Cliente = 100;
        h.Serie = QStringLiteral("1");
        h.Operacao = 60;
        h.DataInicial = QDate(2026, 3, 1);
        h.DataFinal = QDate(2026, 3, 31);
        h.OperacaoRealizar = modo;
        h.CondPagto = 1;
    }

    static void Devolver(TRetornoDevolucaoHandle& h, qint64 item, const char* quantidade)
    {
        TKxDataSet* itens = h.Itens();
        ASSERT_TRUE(itens->Locate(QStringLiteral("pk_itemPedidoNota"), item));
        itens->Edit();
        itens->FieldByName(QStringLiteral("qtdDevolver"))->SetAsBCD(Dec(quantidade));
        h.ValidaQtdDevolver();
    }

    // What the transformed-material editor adds: a product coming back in
    // place of the returned item, tied to it.
    static void Transformado(TRetornoDevolucaoHandle& h, const char* produto, qint64 devolvido)
    {
        h.CriaNotaEntrada();
        TNotaEntrada* nota = h.GetNotaEntrada();
        nota->DisableValidation();
        TItemNotaEntrada* itens = nota->GetItems();
        itens->Append();
        itens->SetFieldAsString(TItemPedidoNota::fk_produto, QString::fromLatin1(produto));
        itens->SetFieldAsInteger(TItemPedidoNota::fk_operNota, 60);
        itens->SetFieldAsString(TItemPedidoNota::fk_macro, QStringLiteral("MD"));
        itens->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, QStringLiteral("UN"));
        itens->SetFieldAsString(TItemPedidoNota::fk_cfop, QStringLiteral("5202"));
        itens->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, 2);
        itens->SetFieldAsString(TItemPedidoNota::descricao, QString::fromLatin1(produto));
        itens->SetFieldAsString(TItemPedidoNota::descricaoRed, QString::fromLatin1(produto));
        itens->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("1"));
        itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec("1"));
        TItemNotaLink* link = itens->GetItemNotaLink();
        link->Append();
        link->SetFieldAsInteger(TItemNotaLink::fk_itemNotaDest, devolvido);
        link->SetFieldDecimal(TItemNotaLink::quantidade, Dec("1"));
        link->SetFieldAsString(TItemNotaLink::materialTransformado, QStringLiteral("1"));
        link->Post();
        itens->ExigeCentroCusto = false;
        itens->Post();
        itens->ExigeCentroCusto = true;
        nota->EnableValidation();
    }

    struct TItemGerado {
        QString produto;
        QString formula;
        TKxDecimal quantidade;
        qint64 devolvido = 0;
        TKxDecimal quantidadeLink;
        int centros = 0;
    };

    // The note's items by product, with their first return link.
    static QMap<QString, TItemGerado> Itens(TNotaEntrada* nota)
    {
        QMap<QString, TItemGerado> mapa;
        TItemNota* itens = nota->GetItems();
        for (itens->First(); !itens->Eof(); itens->Next()) {
            TItemGerado item;
            item.produto = itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed();
            item.formula = itens->GetFieldAsString(TItemPedidoNota::fk_macro).trimmed();
            item.quantidade = itens->GetFieldAsDecimal(TItemPedidoNota::quantidade);
            TItemNotaLink* link = itens->GetItemNotaLink();
            if (link->Active() && !link->IsEmpty()) {
                link->First();
                item.devolvido = link->GetFieldAsLargeInt(TItemNotaLink::fk_itemNotaDest);
                item.quantidadeLink = link->GetFieldAsDecimal(TItemNotaLink::quantidade);
            }
            TItemCentroCusto* centros = itens->GetCentroCustos();
            item.centros = centros->Active() ? centros->RecordCount() : 0;
            mapa.insert(item.produto, item);
        }
        return mapa;
    }

    // What the user completes on the incoming-note screen before it is saved.
    static void Completa(TRetornoDevolucaoHandle& h, const char* numero = "000123")
    {
        TNotaEntrada* nota = h.GetNotaEntrada();
        nota->SetFieldAsString(TPedidoNota::numero, QString::fromLatin1(numero));
        nota->SetFieldAsDateTime(TNota::dataEmissao, QDateTime(QDate(2026, 3, 20), QTime()));
        nota->SetFieldAsDateTime(TNotaEntrada::DataEntrada, QDateTime(QDate(2026, 3, 20), QTime()));
    }

    static QStringList Mensagens(TNotaEntrada* nota)
    {
        QStringList textos;
        TPedidoNotaMensagem* mensagens = nota->GetMensagens();
        for (mensagens->First(); !mensagens->Eof(); mensagens->Next())
            textos << mensagens->GetFieldAsString(TPedidoNotaMensagem::mensagem);
        return textos;
    }

    // The three items typed: 4 of P1, all P2 and 2 of P3 coming back as T1 and T2.
    void GeraDevolucaoTipica(TRetornoDevolucaoHandle& h, int modo)
    {
        Filtros(h, modo);
        h.CarregaNotas();
        Devolver(h, 90101, "4");
        Devolver(h, 90102, "5");
        Transformado(h, "T1", 90103);
        Transformado(h, "T2", 90103);
        Devolver(h, 90103, "2");
        h.SetMaterialTransformado(true);
        h.GeraNotaEntrada();
        Completa(h);
    }


    // An open purchase order (status 3) of client 100, number 000<pk>, with
    // one item (key pk*10+1) of 10 of P2 scheduled in one row (key pk*10).
    void PedidoCompra(int pk)
    {
        const QVariantMap p{{QStringLiteral("P"), pk},
                            {QStringLiteral("I"), pk * 10 + 1},
                            {QStringLiteral("S"), pk * 10},
                            {QStringLiteral("N"), QStringLiteral("%1").arg(pk, 6, 10, QLatin1Char('0'))}};
        for (const char* sql : {
                 "INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO) VALUES (:S)",
                 "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, FK_CONDPAGTO, NUMERO, "
                 "TIPODOCUMENTO, DATAGERACAO, TOTALGERAL, DESDOBRAMENTOIPI, DESDOBRAMENTOSUBSTRIB, FK_ENDCOMERCIAL) "
                 "VALUES (:P, 1, 100, 1, 1, :N, '1', CURRENT_DATE, 50, '1', '1', 1001)",
                 "INSERT INTO PEDIDO (PK_PEDIDONOTA, FK_INDICE) VALUES (:P, '1')",
                 "INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS, DATAVALIDADE) "
                 "VALUES (:P, 3, CURRENT_DATE + 10)",
                 "INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO) VALUES (:I)",
                 "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_OPERNOTA, FK_MACRO, "
                 "FK_UNIDADEFISICA, QUANTIDADE, VLRUNITARIO, TOTALBRUTO, TOTALLIQUIDO, NUMEROITEM, DESCRICAO, "
                 "DESCRICAORED, FK_OPERFISICA, STATUSCALC, GRUPOIMPRESSAO, FK_PEDIDONOTAIMPOSTO) "
                 "VALUES (:I, :P, 'P2', 1, 'M1', 'UN', 10, 2, 20, 20, 1, 'BARRA', 'BARRA', 1, 'C', '0', :I)",
                 "INSERT INTO ITEMPEDIDO (PK_ITEMPEDIDONOTA, QUANTFATURADA) VALUES (:I, 0)",
                 "INSERT INTO ITEMPEDIDOENTRADA (PK_ITEMPEDIDONOTA) VALUES (:I)",
                 "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, QUANTENTREGUE, "
                 "DATAPREVENTREGA, FK_ITEMPEDIDONOTA) VALUES (:S, 10, 0, CURRENT_DATE, :I)",
             }) {
            QVariantMap usados;
            const QString texto = QString::fromLatin1(sql);
            for (auto it = p.constBegin(); it != p.constEnd(); ++it)
                if (texto.contains(QLatin1Char(':') + it.key()))
                    usados.insert(it.key(), it.value());
            kxsql::Exec(m_db.Connection(), texto, usados);
        }
    }

    std::unique_ptr<TKxScriptedMessageSink> m_sink;
};
