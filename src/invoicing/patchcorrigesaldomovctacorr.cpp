/*
 * Brings each bank account's balance back to a balance saved earlier in a file, after all balances
 * have been rebuilt from the movements. Executa asks for confirmation. Through
 * PedeCodigoAjusteSaldo it then gets an appropriation and a cost centre, and every adjustment will
 * carry both. It loads the saved balance and first-movement date per account, calls
 * TPatchRecalcSaldoContCorr::RefazSaldos, and reads each account's newest unreconciled balance.
 * For each account whose rounded balances differ, it posts one reconciled movement and one
 * apportionment row. Only accounts found in the saved file are compared.
 */
#include "patchcorrigesaldomovctacorr.h"

#include "erpinfo.h"
#include "fincampos.h"
#include "finconexaopadrao.h"
#include "finmovctacorr.h"
#include "finpreferencia.h"
#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "patchrecalcsaldocontcorr.h"
#include "patchrequisicoes.h"
#include "patchsalvasaldomovctacorr.h"
#include "patchvalor.h"
#include "runtimesession.h"

#include <QFileInfo>
#include <QMap>

namespace {

// The texts and query for one prompt. Sql must take :CHAVE and return the description in its first
// column. Confirma is the text placed before that description, and the closing "]" and the
// question are appended after it.
struct TPedidoCodigoAjusteSaldo {
    QString Titulo;
    QString Rotulo;
    QString NaoInformado;
    QString Invalido;
    QString NaoEncontrado;
    QString Confirma;
    QString Sql;
};

// Asks for a key until one is found and confirmed; cancelling stops the correction.
qint64 PedeCodigoAjusteSaldo(const TPedidoCodigoAjusteSaldo& pedido)
{
    // Loops until a key is confirmed. An empty entry, a non-number, an unknown key or a refused
    // confirmation each lead back to the prompt, unless the user chooses to cancel.
    for (;;) {
        const QString texto =
            TPatchRequisicoes::PedeTexto ? TPatchRequisicoes::PedeTexto(pedido.Titulo, pedido.Rotulo).trimmed()
                                         : QString();
        if (texto.isEmpty()) {
            if (Pergunta(pedido.NaoInformado) == IDYES)
                CancelaCorrecao();
            continue;
        }
        bool ok = false;
        const qint64 chave = texto.toLongLong(&ok);
        if (!ok) {
            Mensagem(pedido.Invalido);
            continue;
        }
        const QVector<kxsql::TRow> linha =
            kxsql::Select(GetDefaultConnection(), pedido.Sql, {{QStringLiteral("CHAVE"), chave}});
        if (linha.isEmpty()) {
            Mensagem(pedido.NaoEncontrado);
            continue;
        }
        // Example: the text shown is Confirma, then the trimmed description, then "]", a line
        // break and "Confirma ?".
        if (Pergunta(pedido.Confirma + kxsql::Text(linha[0][0]).trimmed() + QStringLiteral("]\r\nConfirma ?")) ==
            IDYES)
            return chave;
        if (Pergunta(QStringLiteral("Deseja cancelar o processo ?")) == IDYES)
            CancelaCorrecao();
    }
}

// What the saved file gives for one account: its balance and the date of its first movement.
struct TSaldoSalvoConta {
    TKxDecimal Valor;
    QDate PrimeiroMovimento;
};

} // namespace

TPatchCorrigeSaldoMovCtaCorr::TPatchCorrigeSaldoMovCtaCorr()
    : TCustomPatch(10, QStringLiteral("Corrige Saldo de Contas Correntes no Financeiro"))
{
}

void TPatchCorrigeSaldoMovCtaCorr::Executa()
{
    if (Pergunta(QStringLiteral("Todos os lançamentos em Contas Correntes serão \"conciliados\",\r\napós o processo "
                                "de correção de saldos.\r\nConfirma início de processo ?")) != IDYES)
        CancelaCorrecao();
    const qint64 apropriacao = PedeCodigoAjusteSaldo({QStringLiteral("Informe a \"Apropriação Financeira\" para o Saldo"),
                                           QStringLiteral("Código Apropriação"),
                                           QStringLiteral("Apropriação não informada ! Deseja cancelar o processo ?"),
                                           QStringLiteral("Apropriação Inválida !"),
                                           QStringLiteral("Apropriação não encontrada !"),
                                           QStringLiteral("Apropriação ["),
                                           QStringLiteral("SELECT DESCRICAO FROM FINAPROPFINAN WHERE PK_APROPFINAN = :CHAVE")});
    const qint64 centroCusto = PedeCodigoAjusteSaldo({QStringLiteral("Informe o \"Centro de Custo\" para o Saldo"),
                                           QStringLiteral("Código C.Custo"),
                                           QStringLiteral("Centro Custo não informada ! Deseja cancelar o processo ?"),
                                           QStringLiteral("Centro Custo Inválido !"),
                                           QStringLiteral("Centro Custo não encontrado !"),
                                           QStringLiteral("Centro Custo ["),
                                           QStringLiteral("SELECT DESCRICAO FROM CONCENTROCUSTO WHERE PK_CENTROCUSTO = :CHAVE")});
    TKxConnection* conexao = GetDefaultConnection();
    EnviaMensagem(QStringLiteral("Criando tabela (1) auxiliar para armazenamento de saldos ..."));
    QMap<qint64, TSaldoSalvoConta> salvos;
    EnviaMensagem(QStringLiteral("Criando tabela (2) auxiliar para armazenamento de saldos ..."));
    QMap<qint64, TKxDecimal> refeitos;

    EnviaMensagem(QStringLiteral("Lendo saldo anteriores de movimentação ..."));
    const QString arquivo = TPatchSalvaSaldoMovCtaCorr::ArquivoSaldos();
    TGRXMLReader arvore;
    // An empty or absent file is only reported. If the tree is then not active, salvos stays empty
    // and the comparison posts no adjustment.
    if (QFileInfo(arquivo).size() > 0)
        arvore.LoadFromFile(arquivo);
    else
        Mensagem(QStringLiteral("Arquivo de saldos não gerado !\r\nRealize primeiramente o processo: [Salva saldo atual "
                                "de movimentação em contas correntes]"));
    if (arvore.Active()) {
        // Only accounts that have rows in FINCONTACORRENTESALDO are looked up in the file.
        for (const kxsql::TRow& conta :
             kxsql::Select(conexao, QStringLiteral("SELECT DISTINCT FK_CONTACORRENTE FROM FINCONTACORRENTESALDO"))) {
            const qint64 chave = kxsql::Key(conta[0]);
            // Example: account 42 is read from the properties "PK42.valorsaldo" and
            // "PK42.dataprimmovto".
            const QString grupo = QStringLiteral("PK%1.").arg(chave);
            TGRXMLProp* valor = arvore.FindProp(grupo + QStringLiteral("valorsaldo"));
            TGRXMLProp* data = arvore.FindProp(grupo + QStringLiteral("dataprimmovto"));
            // An account with no saved balance property is skipped, so it is never adjusted.
            if (!valor)
                continue;
            TSaldoSalvoConta salvo;
            // A saved balance that does not parse throws, which stops the whole correction before
            // anything is rebuilt.
            if (!TKxDecimal::TryParse(valor->Value().trimmed(), &salvo.Valor))
                throw EKxError(QStringLiteral("-Saldo inválido no arquivo de saldos para a conta %1.").arg(chave));
            salvo.PrimeiroMovimento =
                data ? QDate::fromString(data->Value().trimmed(), QStringLiteral("dd/MM/yyyy")) : QDate();
            // A missing or unreadable date falls back to a fixed date, so the adjustment still
            // gets a date.
            if (!salvo.PrimeiroMovimento.isValid())
                salvo.PrimeiroMovimento = QDate(1899, 12, 30);
            salvos.insert(chave, salvo);
        }
    }

    bool primeiraMensagem = true;
    // The three callbacks feed messages, progress steps and the progress maximum. The message
    // callback forwards every text, and after the first text only it also sends the "composing"
    // notice once.
    TPatchRecalcSaldoContCorr::RefazSaldos(
        [this, &primeiraMensagem](const QString& texto) {
            EnviaMensagem(texto);
            if (primeiraMensagem)
                EnviaMensagem(QStringLiteral("Compondo novos saldos de contas correntes ..."));
            primeiraMensagem = false;
        },
        [this] { Avanca(); }, [this](int maximo) { IniciaProgresso(maximo); });

    EnviaMensagem(QStringLiteral("Lendo nova composição de saldos de contas correntes ..."));
    // For each account, takes the VALORSALDO of its unreconciled balance row with the latest
    // DTSALDO, rounded the same way as the saved balance.
    for (const kxsql::TRow& conta : kxsql::Select(
             conexao, QStringLiteral("SELECT S.FK_CONTACORRENTE, "
                                     "(SELECT FIRST 1 U.VALORSALDO FROM FINCONTACORRENTESALDO U "
                                     " WHERE U.FK_CONTACORRENTE = S.FK_CONTACORRENTE AND U.CONCILIADO = '0' "
                                     " ORDER BY U.DTSALDO DESC) "
                                     "FROM FINCONTACORRENTESALDO S GROUP BY S.FK_CONTACORRENTE")))
        refeitos.insert(kxsql::Key(conta[0]), RoundValue(PatchDecimal(conta[1])));

    EnviaMensagem(QStringLiteral("Realizando comparações de saldos de movimentação de contas correntes ..."));
    // One progress step per saved account.
    IniciaProgresso(salvos.size());
    int ajustes = 0;
    for (auto it = salvos.cbegin(); it != salvos.cend(); ++it) {
        const qint64 conta = it.key();
        const TKxDecimal salvo = RoundValue(it.value().Valor);
        // An account with a saved balance but no rebuilt entry compares against a
        // default-constructed TKxDecimal.
        const TKxDecimal refeito = refeitos.value(conta);
        // The adjustment brings the rebuilt balance back to the saved one.
        const TKxDecimal diferenca = salvo - refeito;
        // Steps before the zero check, so accounts that need no adjustment still advance the
        // progress.
        Avanca();
        if (diferenca.IsZero())
            continue;
        // The adjustment is dated before the account's first movement: DiaUtilAnterior is given
        // the day before that first movement.
        const QDate data = TfinPreferencia::DiaUtilAnterior(it.value().PrimeiroMovimento.addDays(-1));
        qint64 movimento = 0;
        {
            // padrao and mov live only in this block and end after Commit. The new movement's key
            // is read before Commit so it can be used after the block.
            TfinConexaoPadrao padrao(conexao);
            auto mov = TEntidadeCustom::Create<TfinMovCtaCorr>();
            mov->Insert();
            TKxDataSet* m = mov->DataSet();
            const auto seta = [m](const char* campo, const QVariant& v) {
                m->FieldByName(QString::fromLatin1(campo))->SetValue(v);
            };
            seta("FK_CONTACORRENTE", conta);
            seta("DESCRICAO", QStringLiteral("AJUSTE DE SALDO KOVA"));
            seta("FK_TIPODOC", 1000);
            seta("FK_ORIGEMDOC", 2000);
            seta("FK_SITUACAO", int(SitMovConciliado));
            seta("NUMDOCTO", QStringLiteral("AJUSTE%1").arg(conta));
            seta("DTMOVTO", data);
            seta("DTCONCILIACAO", data);
            seta("DTOCORRENCIA", data);
            // The amount is always positive; the direction is carried by TIPOMOVTO.
            m->FieldByName(QStringLiteral("VALORMOVTO"))->SetAsBCD(diferenca.Abs());
            // Example: saved 1000.00 and rebuilt 950.00 give a difference of 50.00, posted as a
            // credit "C" of 50.00. Rebuilt 1020.00 gives −20.00, posted as a debit "D" of 20.00.
            seta("TIPOMOVTO", diferenca.Sign() > 0 ? QStringLiteral("C") : QStringLiteral("D"));
            seta("FK_INDICE", QStringLiteral("R$"));
            seta("FK_EMPRESAS", RunTimeSession()->GetERPInfo()->IdEmpresa);
            seta("FK_USUARIOS", fincampos::UsuarioLogado());
            // A failed save throws with the entity's error text and the account, which ends the
            // correction. Adjustments already committed for earlier accounts stay.
            if (!mov->Save())
                throw EKxError(QLatin1String("-") + mov->ErrorText() + QStringLiteral("\r\n") +
                               QStringLiteral("Inclusão de Ajuste Conta Corrente %1").arg(conta));
            movimento = m->FieldByName(QStringLiteral("PK_MOVCTACORR"))->AsLargeInt();
            mov->Commit();
        }
        // A single apportionment row carries the whole amount, with the appropriation and cost
        // centre chosen at the start, at 4 decimals.
        kxsql::Exec(conexao,
                    QStringLiteral("INSERT INTO FINMOVCTACORRAPROPRATEIO (FK_MOVCTACORR, FK_APROPFINAN, FK_CENTROCUSTO, "
                                   "VALORRATEIO) VALUES (:MOV, :APROP, :CC, :VALOR)"),
                    {{QStringLiteral("MOV"), movimento},
                     {QStringLiteral("APROP"), apropriacao},
                     {QStringLiteral("CC"), centroCusto},
                     {QStringLiteral("VALOR"), QVariant::fromValue(diferenca.Abs().Rescaled(4))}});
        ++ajustes;
    }
    // The final message depends only on whether at least one adjustment was posted.
    Mensagem(ajustes > 0 ? QStringLiteral("Ajuste de Saldos Realizado !")
                         : QStringLiteral("Processo finalizado ! Não foi necessário realizar ajustes de saldos."));
}
