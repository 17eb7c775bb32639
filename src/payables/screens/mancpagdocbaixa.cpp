/*
 * Writes off one payable title by adapting the shared write-off screen. Descricao hands the base
 * class the payable field names, labels and lookups. The overridden hooks supply the document and
 * value editors, the grid of receivable titles that can be offset, the cheque button, and the
 * title's balance, interest, fine and net values. The title entity in m_titulo owns the write-off
 * record through DocBaixa: IniciaBaixa links and inserts it, and the confirm button posts it with
 * the selected offsets through TBaixaCPagHandle. When posting leaves the write-off waiting for a
 * cheque, the screen stays open so that the cheque can be printed from the reloaded records.
 */
#include "mancpagdocbaixa.h"

#include "baixacpaghandle.h"
#include "chequebaixa.h"
#include "printcheque.h"
#include "fincpag.h"
#include "fincpagdocbaixa.h"

#include "checkacess.h"
#include "crecdao.h"
#include "dmtools.h"
#include "erpinfo.h"
#include "fincrec.h"
#include "finlib.h"
#include "formlauncher.h"
#include "grxmlprop.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxinputboxtext.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "labeldbedit.h"
#include "manconsadiantamentos.h"
#include "runtimesession.h"
#include "sqlcomando.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace mancpagdocbaixa {

// Turns a UTF-8 literal into a QString so that accented labels and messages keep their characters.
QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

// Paid by cheque or borderô: the write-off waits for the document, whose
// number and date come with it.
bool FormaComDocumento(int tipo)
{
    // FK_TIPODOCClick calls this only when the form is not null, so an unset form never reaches
    // these comparisons.
    return tipo == 20 || tipo == 30 || tipo == 35 || tipo == 125;
}

// Sets the names, labels and SQL that the generic write-off screen reads. The offset key and
// balance point at receivable fields because a payment is offset against receivable titles.
TmanTituloDocBaixa::TDescricao Descricao()
{
    TmanTituloDocBaixa::TDescricao d;
    // Only active document types of kind A or P that are flagged as payment forms are offered.
    d.SqlFormaPagto = QStringLiteral("SELECT PK_TIPODOC, DESCRICAO, TIPO, ATIVO, FORMAPAGTO FROM FINTIPODOC "
                                     "WHERE ATIVO = 1 AND TIPO IN ('A','P') AND FORMAPAGTO = 1");
    d.ChaveCompensacao = QStringLiteral("pk_crec");
    d.SaldoCompensacao = QStringLiteral("saldoReceber");
    d.CampoData = QStringLiteral("DTPAGAMENTO");
    d.CampoValor = QStringLiteral("VALORDOCTOPAG");
    d.CampoJuros = QStringLiteral("VALORJUROSPAG");
    d.CampoMulta = QStringLiteral("VALORMULTAPAG");
    d.EdtSaldo = QStringLiteral("edtSaldoPagar");
    d.RotuloSaldo = U("Saldo à Pagar");
    d.CampoPrevisao = QStringLiteral("DTPREVISAOPAG");
    d.RotuloPrevisao = U("Previsão Pagto.");
    d.RotuloCliFor = QStringLiteral("Fornecedor");
    d.FiltroCliFor = QStringLiteral("( Fornecedor = 1 or ReceitaDespesa = 'D' )");
    d.RotuloAlterarConta = U("Alterar Conta Débito");
    d.TextoAdiantamentos = QStringLiteral("...");
    d.DicaAdiantamentos = QStringLiteral("consulta adiantamentos");
    d.TipoCliFor = QStringLiteral("F");
    d.LadoTaxa = QStringLiteral("P");
    d.TextoBaixar = QStringLiteral("&Baixa");
    d.Operacao = QStringLiteral("pagamento");
    d.CompensacaoSoVisivel = true;
    d.TotalZeroSemSelecao = true;
    return d;
}

}  // namespace mancpagdocbaixa

// The default asks in a modal box and returns the trimmed answer, or an empty string on cancel. It
// is a replaceable static, and PreparaAbertura stops asking when it is unset or returns empty.
std::function<QString()> TmanCPagDocBaixa::PedeTitulo = [] {
    TKxInputBoxText pergunta(KxMainWindow());
    pergunta.setWindowTitle(QStringLiteral("Baixa de Títulos a Pagar"));
    pergunta.Valor->SetCaption(QStringLiteral("ID ou documento do título"));
    pergunta.CreateForm();
    KxExecModal(&pergunta);
    return pergunta.Confirmado() ? pergunta.Valor->text().trimmed() : QString();
};

// The title entity is created before Monta, which receives both the write-off and the title
// datasets.
TmanCPagDocBaixa::TmanCPagDocBaixa(QWidget* parent)
    : TmanTituloDocBaixa(mancpagdocbaixa::Descricao(), parent)
{
    setObjectName(QStringLiteral("manCPagDocBaixa"));
    m_titulo = TEntidadeCustom::Create<TfinCPag>();
    Monta(m_titulo->DocBaixa()->DataSet(), m_titulo->DataSet());
    // The payable-named members are filled from the base widgets only after Monta has run.
    edtSaldoPagar = m_edtSaldo;
    VALORJUROSPAG = m_juros;
    VALORMULTAPAG = m_multa;
}

TmanCPagDocBaixa::~TmanCPagDocBaixa()
{
    // Drops a write-off still being edited or inserted when the screen goes away, so nothing
    // unposted is left pending on the dataset.
    if (m_titulo && m_titulo->DocBaixa()->DataSet()->Active())
        m_titulo->DocBaixa()->DataSet()->Cancel();
}

TEntidadeCustom* TmanCPagDocBaixa::EntidadeTitulo() const
{
    return m_titulo.get();
}

TEntidadeCustom* TmanCPagDocBaixa::EntidadeBaixa() const
{
    return m_titulo->DocBaixa();
}

// Fills grid rows 1 and 2 with the form, number and issue date, then the payment date, value and a
// read-only net. m_data and m_valor receive the same editors as the named members.
int TmanCPagDocBaixa::CriaDocumento(QGridLayout* grid)
{
    using namespace mancpagdocbaixa;
    CriaFormaPagto();
    NUMDOCTOPAG = Edit(tsBaixa, QStringLiteral("NUMDOCTOPAG"), U("Número Documento"), QStringLiteral("NUMDOCTOPAG"));
    DTEMISSAODOCTO = Edit(tsBaixa, QStringLiteral("DTEMISSAODOCTO"), U("Data Emissão Docto."),
                          QStringLiteral("DTEMISSAODOCTO"));
    grid->addWidget(FK_TIPODOC, 1, 0);
    grid->addWidget(NUMDOCTOPAG, 1, 1);
    grid->addWidget(DTEMISSAODOCTO, 1, 2);

    DTPAGAMENTO = m_data = Edit(tsBaixa, QStringLiteral("DTPAGAMENTO"), QStringLiteral("Data Pagamento"),
                                QStringLiteral("DTPAGAMENTO"));
    VALORDOCTOPAG = m_valor = Edit(tsBaixa, QStringLiteral("VALORDOCTOPAG"), QStringLiteral("Valor do Pagamento"),
                                   QStringLiteral("VALORDOCTOPAG"));
    edtPagamentoLiquido = Mostra(tsBaixa, QStringLiteral("edtPagamentoLiquido"));
    grid->addWidget(DTPAGAMENTO, 2, 0);
    grid->addWidget(VALORDOCTOPAG, 2, 1);
    Rotulado(grid, 2, 2, U("Pagamento Líquido"), edtPagamentoLiquido);
    return 4;
}

void TmanCPagDocBaixa::CriaColunasCompensacao()
{
    using namespace mancpagdocbaixa;
    // All columns are read-only. The check field is how the user picks which receivable titles to
    // offset.
    dbgCompensacao->Columns() = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("titulo"), U("Título"), 110),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("dtvencto"), QStringLiteral("Dt.Vencto."), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("saldoReceber"), U("Saldo à Receber"), 100),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("abatidoBaixa"), QStringLiteral("Valor Compensado"), 100),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("situacao"), U("Situação"), 160)};
    dbgCompensacao->SetCheckField(true);
    dbgCompensacao->ColumnsChanged();
    // Only the two money columns get decimal formatting, and a null field is left to the default
    // text.
    dbgCompensacao->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (field && (column.FieldName == QLatin1String("saldoReceber") ||
                      column.FieldName == QLatin1String("abatidoBaixa")))
            text = Formata(Decimal(field));
    };
}

void TmanCPagDocBaixa::CriaBotoes(QHBoxLayout* botoes)
{
    // Starts disabled and is enabled only by a posting whose write-off situation is awaiting
    // cheque.
    btnImprimirCheque = new QPushButton(QStringLiteral("Imprimir C&heque"), pnlBotoes);
    btnImprimirCheque->setObjectName(QStringLiteral("btnImprimirCheque"));
    btnImprimirCheque->setEnabled(false);
    botoes->addWidget(btnImprimirCheque);
}

void TmanCPagDocBaixa::Conecta()
{
    // The click goes through Protegido, like the base's own actions.
    connect(btnImprimirCheque, &QPushButton::clicked, this,
            [this] { Protegido([this] { btnImprimirChequeClick(); }); });
}

// The access check runs only when access control is present and active. The title is checked in a
// separate entity, so a missing title or any situation other than pending or partially paid throws
// before the screen opens.
int TmanCPagDocBaixa::AbreBaixaCPag(qint64 titulo)
{
    using namespace mancpagdocbaixa;
    if (TCheckAcess* acesso = CheckAcess(); acesso && acesso->Ativo())
        acesso->ExigeAcesso(QStringLiteral("actFinBaixaPag"));
    {
        TEntidadeCustom::Ptr<TfinCPag> consulta = TEntidadeCustom::Create<TfinCPag>();
        if (!consulta->Load(titulo))
            throw EKxError(U("-Título de ID %1 não localizado para efetuar a baixa!").arg(titulo));
        const int situacao = consulta->DataSet()->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger();
        if (situacao != SitCPagPendente && situacao != SitCPagBaixaParcial)
            throw EKxError(U("-A situação do Título não permite que seja baixado!"));
    }
    // The screen lives on the stack, so delete-on-close is turned off to stop Qt from deleting it
    // when it closes.
    TmanCPagDocBaixa tela(KxMainWindow());
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.CarregaTitulo(titulo);
    KxExecModal(&tela);
    // Returns the current account of the write-off, or 0 when nothing was written off.
    return tela.Baixou() ? tela.ContaBaixa() : 0;
}

void TmanCPagDocBaixa::PopMessage(const TMsgObject& object, const TParamsArray& params)
{
    // After the base handling, a second parameter above zero loads that title. For example, params
    // ("x", 42) load title 42, while ("x", 0) load nothing.
    TFormPadraoGeral::PopMessage(object, params);
    if (params.size() >= 2 && params[1].toLongLong() > 0)
        CarregaTitulo(params[1].toLongLong());
}

void TmanCPagDocBaixa::ConfereAbertura()
{
    using namespace mancpagdocbaixa;
    // A title already fully paid is refused: the screen warns, disables editing and rejects.
    if (m_titulo->DataSet()->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger() == SitCPagBaixaTotal) {
        Mensagem(QStringLiteral("Atenção, Este titulo ja foi baixado,. Verifique."));
        pnlEdicao->setEnabled(false);
        btnBaixaLiquid->setEnabled(false);
        reject();
    }
}

bool TmanCPagDocBaixa::PreparaAbertura()
{
    using namespace mancpagdocbaixa;
    // An ENTRADAS.ID_DOC above zero that differs from the loaded key loads that title and marks
    // the screen as opened.
    if (TGRXMLProp* arvore = XMLPropRecebida()) {
        if (TGRXMLProp* doc = arvore->FindProp(QStringLiteral("ENTRADAS.ID_DOC"))) {
            const qint64 chave = doc->GetTypedValue(QStringLiteral("Integer")).toLongLong();
            if (chave > 0 && chave != m_chave) {
                CarregaTitulo(chave);
                m_aberto = true;
            }
        }
    }
    TKxDataSet* t = m_titulo->DataSet();
    // Opened from the menu alone: the user names the title, until one is
    // found or the question is left empty.
    while ((!t->Active() || t->IsEmpty()) && PedeTitulo) {
        const QString informado = PedeTitulo();
        if (informado.isEmpty())
            break;
        // The search is limited to the session's company, and a key of 0 or below means nothing
        // was found.
        const qint64 chave = TBaixaCPagHandle::TituloParaBaixa(informado, RunTimeSession()->GetERPInfo()->IdEmpresa);
        if (chave > 0)
            CarregaTitulo(chave);
        else
            Mensagem(U("Nenhum título a pagar em aberto com o ID ou documento \"%1\".").arg(informado));
    }
    if (!t->Active() || t->IsEmpty()) {
        // Opened from the menu alone: there is no title to pay.
        Mensagem(U("Nenhum título informado para a baixa."));
        pnlEdicao->setEnabled(false);
        btnBaixaLiquid->setEnabled(false);
        return false;
    }
    return true;
}

std::unique_ptr<TKxDataSet> TmanCPagDocBaixa::ConsultaCompensacao(qint64 cliFor)
{
    // Offset candidates are receivable titles of the same party in situations 1 or 9, with the
    // party bound as a parameter.
    const TSqlComando sql = TCRecDAO::SqlConsultaTitulos(
        {QStringLiteral("CR.FK_CLIFOR = :COMP_CLIFOR AND CR.FK_SITUACAO IN (1, 9)"),
         {{QStringLiteral("COMP_CLIFOR"), cliFor}}});
    return sql.CriaQuery();
}

// Returns false and leaves saldo untouched when the receivable cannot be loaded.
bool TmanCPagDocBaixa::SaldoCompensacao(qint64 chave, TKxDecimal& saldo)
{
    TEntidadeCustom::Ptr<TfinCRec> receber = TEntidadeCustom::Create<TfinCRec>();
    if (!receber->Load(chave))
        return false;
    saldo = receber->SaldoAReceber();
    return true;
}

TKxDecimal TmanCPagDocBaixa::ValorCompensacao(const TKxDecimal& valor, const TKxDecimal& deducoes,
                                              const TKxDecimal& saldo)
{
    return TBaixaCPagHandle::ValorCompensacao(valor, deducoes, saldo);
}

void TmanCPagDocBaixa::IniciaBaixa()
{
    // The write-off must know its title before Insert, so that it is tied to the title being paid.
    m_titulo->DocBaixa()->SetTitulo(m_titulo.get());
    m_titulo->DocBaixa()->Insert();
}

QDate TmanCPagDocBaixa::DataInicial()
{
    // The start date comes from the database connection, not the workstation clock.
    return GetDefaultConnection()->DATE();
}

TKxDecimal TmanCPagDocBaixa::SaldoTitulo()
{
    return m_titulo->SaldoAPagar();
}

TKxDecimal TmanCPagDocBaixa::JurosTitulo()
{
    return m_titulo->ValorJurosAtraso();
}

TKxDecimal TmanCPagDocBaixa::MultaTitulo()
{
    return m_titulo->ValorMultaAtraso();
}

TKxDecimal TmanCPagDocBaixa::LiquidoTitulo()
{
    return m_titulo->ValorLiquido();
}

void TmanCPagDocBaixa::MostraLiquidoBaixa()
{
    // The net is shown only while a write-off record exists, so an empty screen keeps its previous
    // text.
    if (Baixa()->Active() && !Baixa()->IsEmpty())
        edtPagamentoLiquido->setText(Formata(m_titulo->DocBaixa()->ValorLiquido()));
}

void TmanCPagDocBaixa::FK_TIPODOCClick()
{
    using namespace mancpagdocbaixa;
    TKxField* forma = Baixa()->FieldByName(QStringLiteral("FK_TIPODOC"));
    // For forms that bring their own document, number and issue date are locked. The operator fee
    // for the payment side is then applied and the totals are recomputed in that order.
    const bool documento = !forma->IsNull() && FormaComDocumento(forma->AsInteger());
    NUMDOCTOPAG->setEnabled(!documento);
    DTEMISSAODOCTO->setEnabled(!documento);
    finlib::AplicaTaxaOperadora(Baixa(), QStringLiteral("P"));
    AtualizaValores();
}

void TmanCPagDocBaixa::AplicaAdiantamento(const TmanConsAdiantamentos& consulta)
{
    // Only a positive selected balance is applied, rounded to 2 decimals. A zero result leaves the
    // advance field as it was.
    if (consulta.SaldoSelecionado.Sign() > 0)
        SetaValor("VALORADIANTAMENTO", consulta.SaldoSelecionado.Rescaled(2));
}

bool TmanCPagDocBaixa::DentroDaAlcada()
{
    using namespace mancpagdocbaixa;
    TKxDataSet* t = m_titulo->DataSet();
    const qint64 fornecedor = t->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
    // The description lists the supplier code, its short name (empty when not found), due and
    // expected dates as dd/MM/yyyy, and the instalment value. It is passed with the payment value
    // and document to the authority check.
    const auto nome = kxsql::Select(GetDefaultConnection(),
                                    QStringLiteral("SELECT NOMERESUMIDO FROM ALLCLIFOR WHERE PK_CLIFOR = :K"),
                                    {{QStringLiteral("K"), fornecedor}});
    const auto data = [t](const char* campo) {
        return t->FieldByName(QString::fromLatin1(campo))->AsDate().toString(QStringLiteral("dd/MM/yyyy"));
    };
    const QString descricao =
        QStringLiteral("Fornecedor: %1 - %2, Vencto: %3, Prev.Pagto: %4, Vlr.Titulo: %5")
            .arg(QString::number(fornecedor), nome.isEmpty() ? QString() : kxsql::Text(nome[0][0]).trimmed(),
                 data("DTVENCIMENTO"), data("DTPREVISAOPAG"), Formata(Decimal(t->FieldByName(QStringLiteral("VALORPARCELA")))));
    return DMTools()->VerificaAlcada(1, 20, m_chave, Valor("VALORDOCTOPAG"),
                                     t->FieldByName(QStringLiteral("NUMDOCTO"))->AsString().trimmed(),
                                     QStringLiteral("actFinBaixaPag"), descricao);
}

void TmanCPagDocBaixa::Responde(const char* saida)
{
    // Does nothing when no XML was received. Otherwise it sets the given output path to true.
    if (TGRXMLProp* arvore = XMLPropRecebida())
        arvore->SeekPath(QString::fromLatin1(saida), true)->SetTypedValue(QStringLiteral("Boolean"), true);
}

void TmanCPagDocBaixa::btnBaixaLiquidClick()
{
    using namespace mancpagdocbaixa;
    TKxDataSet* b = Baixa();
    // Ignored when there is no write-off or one was already done, so a second click cannot post
    // twice.
    if (!b->Active() || b->IsEmpty() || m_baixou)
        return;
    pgc->setCurrentWidget(tsBaixa);
    // Errors are cleared before focus leaves the editor, so HasErrors sees only what is raised
    // from this point on.
    m_titulo->DocBaixa()->ClearErrors();
    pnlBotoes->setFocus();
    if (m_titulo->DocBaixa()->HasErrors())
        return;
    if (!ValidaDados())
        return;
    const int tipo = m_titulo->DocBaixa()->TipoBaixa();
    // The wording follows TipoBaixa: partial when it equals the partial situation, total
    // otherwise. Anything but yes stops here.
    if (Pergunta(tipo == SitCPagBaixaParcial ? U("Confirma Baixa \"Parcial\"?") : U("Confirma Baixa \"Total\"?")) !=
        IDYES)
        return;
    // Being out of authority closes the whole screen, not just this attempt.
    if (!DentroDaAlcada()) {
        reject();
        return;
    }

    QList<TCompensacaoCPag> compensacoes;
    for (const auto& [titulo, valor] : CompensacoesSelecionadas())
        compensacoes << TCompensacaoCPag{titulo, valor};
    // A failed posting returns with the screen still editable.
    if (!Posta([&] { return TBaixaCPagHandle::Efetua(m_titulo.get(), compensacoes); }))
        return;
    btnCancelar->setText(QStringLiteral("&Cancelar"));
    // Saved for AbreBaixaCPag's return value.
    m_contaBaixa = b->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->AsInteger();
    btnBaixaLiquid->setEnabled(false);
    pnlEdicao->setEnabled(false);
    btnImprimirCheque->setEnabled(false);
    // Awaiting cheque keeps the screen open with only printing enabled. Cancel turns into
    // Retornar, and no output is written to the XML.
    if (b->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger() == SitCPagAguardandoCheque) {
        btnImprimirCheque->setEnabled(true);
        btnCancelar->setText(QStringLiteral("&Retornar"));
        Mensagem(U("Baixa   Realizada! Aguardando Emissão de Cheque!"));
        return;
    }
    Mensagem(U("Baixa   Realizada com Sucesso!"));
    Responde("SAIDAS.EXECUTADO");
    accept();
}

void TmanCPagDocBaixa::btnCancelarClick()
{
    Responde("SAIDAS.CANCELADO");
    reject();
}

void TmanCPagDocBaixa::btnImprimirChequeClick()
{
    using namespace mancpagdocbaixa;
    TKxDataSet* b = Baixa();
    // Printing is allowed only while the write-off awaits its cheque.
    if (!b->Active() || b->IsEmpty() || b->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger() != SitCPagAguardandoCheque) {
        Mensagem(U("Impressão de cheque não permitida para a atual Situação do lançamento de baixa !"));
        return;
    }
    // Both keys are read before the reload below, which replaces the records they came from.
    const qint64 chaveBaixa = b->FieldByName(QStringLiteral("PK_CPAGDOCBAIXA"))->AsLargeInt();
    const qint64 chaveTitulo = m_titulo->DataSet()->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
    // Title and write-off are reloaded from the database, so the cheque is printed from the posted
    // values.
    if (!m_titulo->Load(chaveTitulo)) {
        Mensagem(U("Título não encontrado!"));
        return;
    }
    TKxDataSet* t = m_titulo->DataSet();
    TfinCPagDocBaixa* docBaixa = m_titulo->DocBaixa();
    docBaixa->SetTitulo(m_titulo.get());
    if (!docBaixa->Load(chaveBaixa))
        throw EKxError(U("-Não foi localizado a baixa do titulo de id %1 ").arg(chaveTitulo));
    // The write-off dataset is fetched again after the load.
    b = Baixa();
    const qint64 fornecedor = t->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
    // The supplier's name and type fill the payee fields, or stay empty when the supplier is not
    // found.
    const auto parte = kxsql::Select(GetDefaultConnection(),
                                     QStringLiteral("SELECT NOME, RECEITADESPESA FROM ALLCLIFOR WHERE PK_CLIFOR = :F"),
                                     {{QStringLiteral("F"), fornecedor}});
    TPrintCheque cheque;
    cheque.Owner = this;
    cheque.NumCheque = b->FieldByName(QStringLiteral("NUMDOCTOPAG"))->AsString().trimmed();
    cheque.DataEmissao = b->FieldByName(QStringLiteral("DTEMISSAODOCTO"))->AsDate();
    cheque.Valor = docBaixa->ValorLiquido();
    cheque.Favorecido = parte.isEmpty() ? QString() : kxsql::Text(parte[0][0]).trimmed();
    cheque.TipoFavorecido =
        finlib::DescricaoReceitaDespesa(parte.isEmpty() ? QString() : kxsql::Text(parte[0][1]).trimmed());
    cheque.Descricao = t->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed();
    const qint64 conta = b->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->AsLargeInt();
    cheque.Banco = chequebaixa::BancoDaConta(conta);
    cheque.ContaCorrente = conta;
    if (const TLocalInfo* local = RunTimeSession()->GetERPInfo()->LocalInfo.get()) {
        cheque.Estado = local->Estado;
        cheque.SetMunicipio(local->Municipio);
    }
    cheque.CliFor = fornecedor;
    cheque.CPag = chaveTitulo;
    cheque.Indice = t->FieldByName(QStringLiteral("FK_INDICE"))->AsString().trimmed();
    cheque.Baixas = QString::number(chaveBaixa);
    // When printing does not complete, the screen stays open so it can be tried again. Success
    // closes the screen.
    if (!chequebaixa::Executa(cheque))
        return;
    accept();
}
