#pragma once

// A database with the session company 1 in SP (not Simples) and the registers
// an item's taxes read: client 100 with a commercial address in MG
// (municipality 2, also its default delivery address), the sale (1), import
// (2) and return (3) operations, ICMS class 1 with its rate per state (SP 18,
// MG 12, BA 7, RJ 12, AM 12), the tax situations 000 (ICMS and IPI due),
// 010 (substitution), 060 (substitution retained), 040 (relieved), the
// formula "F" on class 1 (CFOP 5102/6102/7102, 5403/6403 under
// substitution), classification 1 and the goods "P" (origin 0) and the
// service "S". Cases change what they need with SQL before the document is
// built.
#include "calcimpostosfaturamento.h"
#include "calculoimpostositem.h"
#include "itempedidonota.h"
#include "notaentrada.h"
#include "notasaida.h"
#include "pedidoentrada.h"
#include "pedidonota.h"
#include "pedidonotaimposto.h"
#include "pedidosaida.h"

#include "empresa.h"
#include "kxexception.h"
#include "kxrounding.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

[[maybe_unused]] static void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

[[maybe_unused]] static void PrintTo(const TKxDecimal& value, std::ostream* os)
{
    *os << value.ToString().toStdString();
}

[[maybe_unused]] static TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// The message of the EKxError the action raises ("<no exception>" when none).
[[maybe_unused]] static QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& error) {
        return error.Message();
    }
    return QStringLiteral("<no exception>");
}

enum class TTipoDocumento { NotaSaida, PedidoSaida, NotaEntrada, PedidoEntrada };

class CalcImpostosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "UPDATE ALLUF SET ALIQINTERNAICMS = 18 WHERE PK_UF IN ('MG', 'RJ', 'AM')",
            "UPDATE ALLUF SET ALIQINTERNAICMS = 20.5 WHERE PK_UF = 'BA'",
            "INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF, ESTADO, ALIQISS) "
            "VALUES (2, 'Belo Horizonte', 'MG', 'Minas Gerais', 0)",
            "INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF, ESTADO, ALIQISS) "
            "VALUES (3, 'Salvador', 'BA', 'Bahia', 0)",
            "INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF, ESTADO, ALIQISS) "
            "VALUES (5, 'Manaus', 'AM', 'Amazonas', 0)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR, TIPOPESSOA, PERCENCARGO) "
            "VALUES (100, 'CLIENTE', '1', '1', 'J', 0)",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENTREGA, ENDDEFAULT, "
            "ENDERECO, FK_UF, IE) VALUES (1001, 100, 2, '1', '1', '1', 'RUA COMERCIAL', 'MG', '0620000000000')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO) VALUES (1, 'VENDA')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, NOTAIMPORTACAO) VALUES (2, 'IMPORTACAO', '1')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, DEVOLUCAO) VALUES (3, 'DEVOLUCAO', '1')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (1, 'A VISTA')",
            "UPDATE OR INSERT INTO FATSITTRIBUTARIA (PK_SITTRIBUTARIA, DESCRICAO, CALCICMS, CALCIPI) "
            "VALUES ('000', 'TRIBUTADA', '1', '1') MATCHING (PK_SITTRIBUTARIA)",
            "UPDATE OR INSERT INTO FATSITTRIBUTARIA (PK_SITTRIBUTARIA, DESCRICAO, CALCICMS, CALCIPI) "
            "VALUES ('010', 'COM ST', '1', '1') MATCHING (PK_SITTRIBUTARIA)",
            "UPDATE OR INSERT INTO FATSITTRIBUTARIA (PK_SITTRIBUTARIA, DESCRICAO, CALCICMS, ICMSSTRET) "
            "VALUES ('060', 'ST RETIDA', '0', '1') MATCHING (PK_SITTRIBUTARIA)",
            "UPDATE OR INSERT INTO FATSITTRIBUTARIA (PK_SITTRIBUTARIA, DESCRICAO, CALCICMS, MOTIVODESICMS) "
            "VALUES ('040', 'DESONERADA', '0', 9) MATCHING (PK_SITTRIBUTARIA)",
            "INSERT INTO FATCLASSEICMS (PK_CLASSEICMS, DESCRICAO) VALUES (1, 'NORMAL')",
            "INSERT INTO FATCLASSEICMSALIQ (PK_CLASSEICMSALIQ, FK_CLASSEICMS, FK_UF, ALIQICMS, CST2DIGITO) "
            "VALUES (11, 1, 'SP', 18, '00')",
            "INSERT INTO FATCLASSEICMSALIQ (PK_CLASSEICMSALIQ, FK_CLASSEICMS, FK_UF, ALIQICMS, CST2DIGITO) "
            "VALUES (12, 1, 'MG', 12, '00')",
            "INSERT INTO FATCLASSEICMSALIQ (PK_CLASSEICMSALIQ, FK_CLASSEICMS, FK_UF, ALIQICMS, CST2DIGITO) "
            "VALUES (13, 1, 'BA', 7, '00')",
            "INSERT INTO FATCLASSEICMSALIQ (PK_CLASSEICMSALIQ, FK_CLASSEICMS, FK_UF, ALIQICMS, CST2DIGITO) "
            "VALUES (14, 1, 'RJ', 12, '00')",
            "INSERT INTO FATCLASSEICMSALIQ (PK_CLASSEICMSALIQ, FK_CLASSEICMS, FK_UF, ALIQICMS, CST2DIGITO) "
            "VALUES (15, 1, 'AM', 12, '00')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, ENTRADA, MACROATIVA, FK_CLASSEICMS, FK_CFOPEST, "
            "FK_CFOPFORA, FK_CFOPEXT, FK_CFOPESTSUBST, FK_CFOPFORASUBST, FK_SITTRIBUTARIA, FK_SITTRIBUTARIASUBST, "
            "FK_SITTRIBPIS, FK_SITTRIBCOFINS, CALCULAIMPOSTO) VALUES ('F', 'VENDA', '1', '1', '1', 1, '5102', '6102', "
            "'7102', '5403', '6403', '000', '010', '01', '01', '1')",
            "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CODIGOREDUZIDO, CLASSIFICACAO, DESCRICAO, DESMEMBRAMENTO, "
            "MARGEMLUCRO) VALUES (1, '1', '8471.30.12', 'COMPUTADORES', 0, 0)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, FK_CLASFISCAL, "
            "FK_UNIDADEVENDA, PRODATIVO, CST1DIGITO) VALUES ('P', 'PRODUTO', 'PRODUTO', 'P', 1, 'UN', '1', '0')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, FK_CLASFISCAL, "
            "FK_UNIDADEVENDA, PRODATIVO, CST1DIGITO) VALUES ('S', 'SERVICO', 'SERVICO', 'S', 1, 'UN', '1', '0')",
            "UPDATE FATPREFERENCIA SET CALCULOONLINEPEDIDONOTA = '0', PERCPARTILHA = 100",
        });
        m_fabricaAnterior = TCalculoImpostosItem::Fabrica();
        InstalaCalculoImpostos();
    }

    void TearDown() override { TCalculoImpostosItem::InstalaFabrica(m_fabricaAnterior); }

    // The session reads the company after the case's own rows are in.
    void IniciaSessao()
    {
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    }

    static std::unique_ptr<TPedidoNota> NovoDocumento(TTipoDocumento tipo)
    {
        switch (tipo) {
        case TTipoDocumento::NotaSaida:
            return std::make_unique<TNotaSaida>();
        case TTipoDocumento::PedidoSaida:
            return std::make_unique<TPedidoSaida>();
        case TTipoDocumento::NotaEntrada:
            return std::make_unique<TNotaEntrada>();
        case TTipoDocumento::PedidoEntrada:
            return std::make_unique<TPedidoEntrada>();
        }
        return nullptr;
    }

    // A new document of client 100 with its default addresses.
    static void Cabecalho(TPedidoNota& documento, int operacao)
    {
        documento.LoadByPk(-1);
        documento.Append();
        documento.SetFieldAsInteger(TPedidoNota::fk_operNota, operacao);
        documento.SetFieldAsInteger(TPedidoNota::fk_clifor, 100);
        documento.SetFieldAsInteger(TPedidoNota::fk_condPagto, 1);
        documento.SetFieldAsInteger(TPedidoNota::fk_endComercial, 1001);
        if (qobject_cast<TNotaSaida*>(&documento))
            documento.SetFieldAsInteger(TNotaSaida::fk_endEntrega, 1001);
        if (qobject_cast<TPedidoSaida*>(&documento))
            documento.SetFieldAsInteger(TPedidoSaida::fk_endEntrega, 1001);
        documento.SetFieldDecimal(TPedidoNota::percEncargoFinan, TKxDecimal());
        documento.SetFieldAsBoolean(TPedidoNota::ConsumidorFinal, false);
    }

    // A new item of the product and formula, left in insert state: the
    // engine works on the current row as the totals run it.
    static TItemPedidoNota* Item(TPedidoNota& documento, const char* produto, const char* formula,
                                 const char* quantidade, const char* unitario)
    {
        TItemPedidoNota* item = documento.GetItems();
        item->Append();
        item->SetFieldAsString(TItemPedidoNota::fk_produto, QString::fromLatin1(produto));
        item->SetFieldAsInteger(TItemPedidoNota::fk_operNota, documento.GetFieldAsInteger(TPedidoNota::fk_operNota));
        item->SetFieldAsString(TItemPedidoNota::fk_macro, QString::fromLatin1(formula));
        item->SetFieldAsInteger(TItemPedidoNota::fk_clasFiscal, 1);
        item->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, QStringLiteral("UN"));
        item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec(quantidade));
        item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec(unitario));
        item->SetFieldDecimal(TItemPedidoNota::totalBruto,
                              RoundByMask(QStringLiteral("0.00"), Dec(quantidade) * Dec(unitario)));
        item->SetFieldAsString(TItemPedidoNota::statusCalc, QStringLiteral("C"));
        return item;
    }

    TKxTestDatabase m_db;
    TCalculoImpostosItem::TFabrica m_fabricaAnterior;
};
