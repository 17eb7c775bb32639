#include "mancpaginstrpagto.h"

#include "finlib.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxedit.h"
#include "kxerrorcheck.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxformattext.h"
#include "kxinputboxtext.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "labeldbedit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace mancpaginstrpagto {

const QString kMascaraTributo = QStringLiteral("############;0;_");
const QString kMascara237 = QStringLiteral("# #### ##########;0;_");
const QString kMascaraCampo4 = QStringLiteral("# ##############;0;_");

QStringList Linhas(const QString& texto)
{
    return texto.isEmpty() ? QStringList() : texto.split(QStringLiteral("\r\n"));
}

// The figures a line box holds, without mask literals or blanks.
QString Figuras(const TKxEdit* campo)
{
    QString texto = campo->MaskedText();
    texto.remove(QLatin1Char(' '));
    texto.remove(QLatin1Char('_'));
    return texto;
}

// A new mask keeps the figures the box already holds.
void TrocaMascara(TKxEdit* campo, const QString& mascara)
{
    if (campo->Mascara() == mascara)
        return;
    const QString figuras = Figuras(campo);
    campo->SetMascara(mascara);
    campo->setText(figuras);
}

}  // namespace mancpaginstrpagto

namespace mip = mancpaginstrpagto;

TmanCPagInstrPagto::TmanCPagInstrPagto(QWidget* parent)
    : QFrame(parent)
    , m_layout(std::make_unique<TKxFormatText>())
    , m_entidade(TEntidadeCustom::Create<TfinCPagInstrPagto>())
{
    setObjectName(QStringLiteral("manCPagInstrPagto"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (parent && !parent->layout())
        setGeometry(parent->rect());
    m_entidade->LayOut = m_layout.get();
    LigaLayout(m_layout.get());

    dsTitulos = new TKxDataSource(this);
    dsTitulos->setObjectName(QStringLiteral("dsTitulos"));
    dsTitulos->OnDataChange = [this](TKxDataSource* fonte, TKxField* campo) { dsTitulosDataChange(fonte, campo); };

    auto combo = [this](QWidget* pai, const char* nome, const QString& caption) {
        auto* c = new TLabelDBComboBox(pai);
        c->setObjectName(QString::fromLatin1(nome));
        c->SetCaption(caption);
        c->setEditable(false);
        c->SetDataSource(dsTitulos);
        c->SetDataField(QString::fromLatin1(nome));
        return c;
    };
    auto edit = [this](QWidget* pai, const char* nome, const QString& caption) {
        auto* e = new TLabelDBEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(caption);
        e->SetDataSource(dsTitulos);
        e->SetDataField(QString::fromLatin1(nome));
        return e;
    };

    ModalidadePagto = combo(this, "ModalidadePagto", QStringLiteral("Modalidade de Pagamento"));
    TipoMovimento = combo(this, "TipoMovimento", QStringLiteral("Tipo Movimento"));
    DtEfetivacaoPagto = edit(this, "DtEfetivacaoPagto", QStringLiteral("Dt. Efetiva Pagamento"));
    LabelDBEdit1 = edit(this, "LabelDBEdit1", QStringLiteral("Situação"));
    LabelDBEdit1->SetDataField(QStringLiteral("situacao"));
    LabelDBEdit1->SetReadOnly(true);
    LabelDBEdit1->SetMascara(QStringLiteral(">"));

    auto* linha = new QWidget(this);
    linha->setObjectName(QStringLiteral("pnLinha"));
    linha->setMinimumHeight(48);
    auto campo = [linha](const char* nome) {
        auto* e = new TKxEdit(linha);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    Campo1 = campo("Campo1");
    Campo2 = campo("Campo2");
    Campo3 = campo("Campo3");
    Campo4 = campo("Campo4");
    btCodBarras = new QPushButton(QStringLiteral("Ler Cod.Barras"), this);
    btCodBarras->setObjectName(QStringLiteral("btCodBarras"));

    gbDoc = new QGroupBox(this);
    gbDoc->setObjectName(QStringLiteral("gbDoc"));
    gbDoc->setEnabled(false);
    DocTipo = combo(gbDoc, "DocTipo", QStringLiteral("Tipo DOC"));
    DocTipo->SetItems({QStringLiteral("C"), QStringLiteral("D")});
    DocTipo->SetItemsKey({QStringLiteral("C"), QStringLiteral("D")});
    DocFinalidade = combo(gbDoc, "DocFinalidade", QStringLiteral("Finalidade do DOC"));
    DocTipoConta = combo(gbDoc, "DocTipoConta", QStringLiteral("Tipo de Conta"));
    DocTipoConta->SetItems({QStringLiteral("01 - Conta corrente individual"),
                            QStringLiteral("02 - Conta poupanca individual"),
                            QStringLiteral("03 - Conta deposito judicial/Dep. consignacao individual"),
                            QStringLiteral("11 - Conta corrente conjunta"),
                            QStringLiteral("12 - Conta poupanca conjunta"),
                            QStringLiteral("13 - Conta deposito judicial/Dep. consignacao conjunta")});
    DocTipoConta->SetItemsKey({QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("11"),
                               QStringLiteral("12"), QStringLiteral("13")});

    gbConta = new QGroupBox(QStringLiteral(" Conta para Depósito "), this);
    gbConta->setObjectName(QStringLiteral("gbConta"));
    FK_Bancos = edit(gbConta, "FK_Bancos", QStringLiteral("Nº Banco"));
    FK_Bancos->SetMascara(QStringLiteral(">"));
    AgenciaNro = edit(gbConta, "AgenciaNro", QStringLiteral("Agência"));
    AgenciaDig = edit(gbConta, "AgenciaDig", QStringLiteral("Dig."));
    CtaCorrNro = edit(gbConta, "CtaCorrNro", QStringLiteral("Conta Corrente"));
    CtaCorrDig = edit(gbConta, "CtaCorrDig", QStringLiteral("Dig."));
    NumeroNoBanco = edit(gbConta, "NumeroNoBanco", QStringLiteral("Nosso Número"));

    // Design-time lists, until a layout's tables replace them.
    ModalidadePagto->SetItems({QStringLiteral("01 - Credito em Conta-Corrente ou Poupança"),
                               QStringLiteral("02 - Cheque OP (Ordem de Pagamento)"),
                               QStringLiteral("03 - DOC Compe"), QStringLiteral("05 - Credito em Conta Real-Time"),
                               QStringLiteral("07 - TED CIP"), QStringLiteral("08 - TED STR"),
                               QStringLiteral("31 - Títulos Terceiros")});
    ModalidadePagto->SetItemsKey({QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
                                  QStringLiteral("05"), QStringLiteral("07"), QStringLiteral("08"),
                                  QStringLiteral("31")});
    TipoMovimento->SetItems({QStringLiteral("Inclusão"), QStringLiteral("Alteração"), QStringLiteral("Exclusão")});
    TipoMovimento->SetItemsKey({QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("9")});

    // --- placement
    auto* topo = new QGridLayout;
    topo->addWidget(ModalidadePagto, 0, 0, 1, 2);
    topo->addWidget(TipoMovimento, 0, 2);
    topo->addWidget(DtEfetivacaoPagto, 0, 3);
    topo->addWidget(LabelDBEdit1, 0, 4);
    topo->setColumnStretch(0, 1);

    auto* rotulo = new QLabel(QStringLiteral("Linha Digitável"), this);
    auto* linhaBotao = new QHBoxLayout;
    linhaBotao->addWidget(linha, 1);
    linhaBotao->addWidget(btCodBarras, 0, Qt::AlignVCenter);

    auto* doc = new QGridLayout(gbDoc);
    doc->setContentsMargins(8, 24, 8, 8);
    doc->addWidget(DocTipo, 0, 0);
    doc->addWidget(DocFinalidade, 0, 1);
    doc->addWidget(DocTipoConta, 0, 2);
    doc->setColumnStretch(1, 1);
    doc->setColumnStretch(2, 1);

    auto* conta = new QGridLayout(gbConta);
    conta->setContentsMargins(8, 24, 8, 8);
    conta->addWidget(FK_Bancos, 0, 0);
    conta->addWidget(AgenciaNro, 0, 1);
    conta->addWidget(AgenciaDig, 0, 2);
    conta->addWidget(CtaCorrNro, 0, 3);
    conta->addWidget(CtaCorrDig, 0, 4);
    conta->addWidget(NumeroNoBanco, 0, 5);
    conta->setColumnStretch(5, 1);

    auto* principal = new QVBoxLayout(this);
    principal->addLayout(topo);
    principal->addWidget(rotulo);
    principal->addLayout(linhaBotao);
    principal->addWidget(gbDoc);
    principal->addWidget(gbConta);
    principal->addStretch(1);
    AjustaMascaras();

    // --- handlers
    connect(ModalidadePagto, &QComboBox::activated, this, [this](int) { ModalidadePagtoChange(); });
    ModalidadePagto->OnExit = [this](QWidget*) { ModalidadePagtoExit(); };
    for (QWidget* controle : std::initializer_list<QWidget*>{
             DtEfetivacaoPagto, TipoMovimento, LabelDBEdit1, FK_Bancos, AgenciaNro, AgenciaDig, CtaCorrNro,
             CtaCorrDig, DocTipo, DocFinalidade, DocTipoConta}) {
        auto* saida = dynamic_cast<TKxExitControl*>(controle);
        saida->OnExit = [this](QWidget* sender) { ValidaDados(sender); };
    }
    Campo1->OnExit = [this](QWidget*) { Campo1Exit(); };
    Campo2->OnExit = [this](QWidget*) { Campo2Exit(); };
    Campo3->OnExit = [this](QWidget*) { Campo3Exit(); };
    Campo4->OnExit = [this](QWidget*) { Campo4Exit(); };
    connect(DocTipo, &QComboBox::activated, this, [this](int) { DocTipoChange(); });
    connect(btCodBarras, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btCodBarrasClick();
        });
    });
}

TmanCPagInstrPagto::~TmanCPagInstrPagto()
{
    // The outside layout outlives the frame: its events must not call back.
    if (m_layoutExterno) {
        m_layoutExterno->OnTabelasCarregadas = nullptr;
        m_layoutExterno->OnDefinicaoAplicada = nullptr;
    }
    dsTitulos->OnDataChange = nullptr;
}

void TmanCPagInstrPagto::LigaLayout(TKxFormatText* layout)
{
    layout->OnTabelasCarregadas = [this](TKxFormatText*) { CarregaListas(); };
    layout->OnDefinicaoAplicada = [this](TKxFormatText*) { gbDoc->setEnabled(true); };
}

// --- the owner's settings

void TmanCPagInstrPagto::SetDataSet(TKxDataSet* dados)
{
    if (dados == m_dados)
        return;
    m_dados = dados;
    dsTitulos->SetDataSet(dados);
    m_entidade->SetValidQry(dados);
}

void TmanCPagInstrPagto::SetTitulo(qint64 titulo)
{
    m_titulo = titulo;
    if (m_dados && m_dados->Filtered()) {
        m_dados->SetFiltered(false);
        m_dados->SetFiltered(true);
    }
    SetHabilitado(titulo > 0);
}

void TmanCPagInstrPagto::SetHabilitado(bool habilitado)
{
    m_habilitado = habilitado;
    setEnabled(habilitado);
}

void TmanCPagInstrPagto::SetFornecedor(qint64 fornecedor)
{
    m_entidade->Fornecedor = fornecedor;
}

void TmanCPagInstrPagto::SetBancoFixo(int banco)
{
    m_entidade->BancoFixo = banco;
}

void TmanCPagInstrPagto::SetDadosTitulo(TKxDataSet* dados)
{
    m_entidade->SetDadosTitulo(dados);
}

void TmanCPagInstrPagto::SetFormatText(TKxFormatText* layout)
{
    if (m_layoutExterno && m_layoutExterno != layout) {
        m_layoutExterno->OnTabelasCarregadas = nullptr;
        m_layoutExterno->OnDefinicaoAplicada = nullptr;
    }
    m_layoutExterno = layout;
    m_entidade->LayOut = layout ? layout : m_layout.get();
    if (layout)
        LigaLayout(layout);
}

TKxFormatText* TmanCPagInstrPagto::GetFormatText() const
{
    return m_layoutExterno ? m_layoutExterno : m_layout.get();
}

// --- state of the rows

bool TmanCPagInstrPagto::Aberto() const
{
    return m_dados && m_dados->Active();
}

bool TmanCPagInstrPagto::Editando() const
{
    return Aberto() && (m_dados->State() == dsEdit || m_dados->State() == dsInsert);
}

void TmanCPagInstrPagto::GaranteEdicao()
{
    if (!Aberto() || Editando())
        return;
    if (m_dados->IsEmpty() || m_dados->Eof())
        m_dados->Append();
    else
        m_dados->Edit();
    // A row appended here belongs to the payable the frame shows.
    TKxField* titulo = m_dados->FindField(QStringLiteral("FK_CPAG"));
    if (titulo && titulo->IsNull() && m_titulo > 0)
        titulo->SetAsLargeInt(m_titulo);
}

// --- handlers

void TmanCPagInstrPagto::dsTitulosDataChange(TKxDataSource* fonte, TKxField* campo)
{
    if (campo || !fonte || fonte->State() != dsBrowse) {
        if (OnDadosChange)
            OnDadosChange(fonte, campo);
        return;
    }
    CarregaFinalidades();
    AjustaMascaras();
    m_entidade->DecodificaCodBarras();
    const TCodBarrasInfo& info = m_entidade->CodBarrasInfo();
    const QString linha = Aberto() && !m_dados->IsEmpty()
                              ? m_dados->FieldByName(QStringLiteral("LINHADIGITAVEL"))->AsString().trimmed()
                              : QString();
    const bool concessionaria = linha.startsWith(QLatin1Char('8'));
    auto texto = [&](const QString& campoLinha, int digito) {
        if (linha.isEmpty())
            return QString();
        return concessionaria ? campoLinha + QString::number(digito) : campoLinha;
    };
    if (!concessionaria && !linha.isEmpty())
        mip::TrocaMascara(Campo4, linha.startsWith(QLatin1String("237")) ? mip::kMascara237 : mip::kMascaraCampo4);
    Campo1->setText(texto(info.Campo1, info.DVCampo1));
    Campo2->setText(texto(info.Campo2, info.DVCampo2));
    Campo3->setText(texto(info.Campo3, info.DVCampo3));
    Campo4->setText(texto(info.Campo4, info.DVCampo4));
    HabilitaCampos();
}

void TmanCPagInstrPagto::ModalidadePagtoChange()
{
    const int indice = ModalidadePagto->currentIndex();
    const QStringList chaves = ModalidadePagto->ItemsKey();
    if (indice < 0 || indice >= chaves.size() || !Aberto())
        return;
    GaranteEdicao();
    m_dados->FieldByName(QStringLiteral("MODALIDADEPAGTO"))->SetAsString(chaves.at(indice));
    AjustaMascaras();
    HabilitaCampos();
}

void TmanCPagInstrPagto::ModalidadePagtoExit()
{
    if (!Aberto())
        return;
    m_entidade->PreencheDados();
    ValidaDados(ModalidadePagto);
    HabilitaCampos();
}

void TmanCPagInstrPagto::ValidaDados(QObject* sender)
{
    if (!Aberto())
        return;
    m_entidade->PreencheDados();
    Valida(sender);
}

void TmanCPagInstrPagto::MascaraCampo4(const QString& inicio)
{
    if (inicio.startsWith(QLatin1Char('8')))
        mip::TrocaMascara(Campo4, mip::kMascaraTributo);
    else if (inicio.startsWith(QLatin1String("237")))
        mip::TrocaMascara(Campo4, mip::kMascara237);
    else
        mip::TrocaMascara(Campo4, mip::kMascaraCampo4);
}

void TmanCPagInstrPagto::Campo1Exit()
{
    MascaraCampo4(mip::Figuras(Campo1));
    ComporLinhaDigitavel();
    ValidaDados(Campo1);
}

void TmanCPagInstrPagto::Campo2Exit()
{
    ComporLinhaDigitavel();
    ValidaDados(Campo2);
}

void TmanCPagInstrPagto::Campo3Exit()
{
    ComporLinhaDigitavel();
    ValidaDados(Campo3);
}

void TmanCPagInstrPagto::Campo4Exit()
{
    ComporLinhaDigitavel();
    ValidaDados(Campo4);
}

void TmanCPagInstrPagto::DocTipoChange()
{
    if (!Editando())
        return;
    m_dados->FieldByName(QStringLiteral("DOCFINALIDADE"))->Clear();
    CarregaFinalidades();
}

void TmanCPagInstrPagto::btCodBarrasClick()
{
    const QString resposta =
        InputBoxText(QStringLiteral("Digite a Linha digitavel!!"), QStringLiteral("Digite a Linha digitavel!!"),
                     QString());
    if (resposta.isEmpty())
        return;
    const TCodBarrasInfo info = finlib::LeLinhaDigitavel(resposta, false);
    const bool concessionaria = info.Codigo.startsWith(QLatin1Char('8'));
    auto comDigito = [concessionaria](const QString& campo, int digito) {
        return concessionaria ? campo + QString::number(digito) : campo;
    };
    if (concessionaria) {
        for (TKxEdit* campo : {Campo1, Campo2, Campo3, Campo4})
            mip::TrocaMascara(campo, mip::kMascaraTributo);
    }
    Campo1->setText(comDigito(info.Campo1, info.DVCampo1));
    Campo2->setText(comDigito(info.Campo2, info.DVCampo2));
    Campo3->setText(comDigito(info.Campo3, info.DVCampo3));
    if (!m_entidade->PagamentoConsumo() && !m_entidade->PagamentoTributos()) {
        // The last field rebuilt from what was read: digit, due factor, amount in cents.
        MascaraCampo4(info.Campo1);
        Campo4->setText(QString::number(info.DV) +
                        QStringLiteral("%1").arg(info.FatorVencimento, 4, 10, QLatin1Char('0')) +
                        QStringLiteral("%1").arg(info.Valor.Rescaled(2).Units(), 10, 10, QLatin1Char('0')));
    } else {
        Campo4->setText(comDigito(info.Campo4, info.DVCampo4));
    }
    ComporLinhaDigitavel();
}

// --- internal steps

bool TmanCPagInstrPagto::Valida(QObject* sender)
{
    HabilitaCampos();
    auto* dados = qobject_cast<TKxDataSet*>(sender);
    if (dados || sender == DocTipo)
        CarregaFinalidades();
    bool valido = true;
    if (dados && Aberto() && !m_entidade->ValidateRecord())
        valido = CheckErrorList(m_entidade->Errors(), this, dsTitulos);
    HabilitaCampos();
    return valido;
}

void TmanCPagInstrPagto::HabilitaCampos()
{
    if (!Aberto())
        return;
    const bool doc = m_entidade->ExigeInfoDoc();
    for (QWidget* controle : std::initializer_list<QWidget*>{DocTipo, DocFinalidade, DocTipoConta})
        controle->setEnabled(doc);
    const bool linha = m_entidade->ExigeCodBarras();
    for (QWidget* controle : std::initializer_list<QWidget*>{Campo1, Campo2, Campo3, Campo4, btCodBarras})
        controle->setEnabled(linha);
}

void TmanCPagInstrPagto::CarregaFinalidades()
{
    if (!Aberto() || (m_dados->IsEmpty() && m_dados->State() != dsInsert)) {
        DocFinalidade->SetItems({});
        DocFinalidade->SetItemsKey({});
        return;
    }
    const QStringList itens = mip::Linhas(m_entidade->ListaFinalidadesDoc());
    // The keys first: setting the items shows the row's purpose by them.
    DocFinalidade->SetItemsKey(mip::Linhas(m_entidade->ChavesFinalidadesDoc()));
    DocFinalidade->SetItems(itens);
    DocFinalidade->UpdateText();
}

void TmanCPagInstrPagto::ComporLinhaDigitavel()
{
    if (!Aberto())
        return;
    GaranteEdicao();
    const QString linha = mip::Figuras(Campo1) + mip::Figuras(Campo2) + mip::Figuras(Campo3) + mip::Figuras(Campo4);
    TKxField* campo = m_dados->FieldByName(QStringLiteral("LINHADIGITAVEL"));
    if (linha.isEmpty())
        campo->Clear();
    else
        campo->SetAsString(linha);
    m_entidade->DecodificaCodBarras();
}

void TmanCPagInstrPagto::AjustaMascaras()
{
    const bool arrecadacao = Aberto() && (m_entidade->PagamentoConsumo() || m_entidade->PagamentoTributos()) &&
                             (!m_dados->IsEmpty() || m_dados->State() == dsInsert);
    struct TPosicao {
        TKxEdit* Campo;
        QString Mascara;
        int Largura;
        int Esquerda;
    };
    const std::vector<TPosicao> posicoes =
        arrecadacao ? std::vector<TPosicao>{{Campo1, mip::kMascaraTributo, 80, 13},
                                            {Campo2, mip::kMascaraTributo, 80, 95},
                                            {Campo3, mip::kMascaraTributo, 80, 177},
                                            {Campo4, mip::kMascaraTributo, 80, 259}}
                    : std::vector<TPosicao>{{Campo1, QStringLiteral("#####.#####;0;_"), 76, 13},
                                            {Campo2, QStringLiteral("#####.######;0;_"), 76, 94},
                                            {Campo3, QStringLiteral("#####.######;0;_"), 76, 174},
                                            {Campo4, mip::kMascaraCampo4, 110, 256}};
    for (const TPosicao& p : posicoes) {
        mip::TrocaMascara(p.Campo, p.Mascara);
        p.Campo->setGeometry(p.Esquerda, 4, p.Largura, p.Campo->sizeHint().height());
    }
}

void TmanCPagInstrPagto::CarregaListas()
{
    TKxFormatText* layout = GetFormatText();
    ModalidadePagto->SetItemsKey(mip::Linhas(layout->ListaCodigos(QStringLiteral("#MODO_PAGAMENTO"))));
    ModalidadePagto->SetItems(mip::Linhas(layout->ListaDescricoes(QStringLiteral("#MODO_PAGAMENTO"))));
    TipoMovimento->SetItemsKey(mip::Linhas(layout->ListaCodigos(QStringLiteral("#TITULO_MOVTO_TIPO"))));
    TipoMovimento->SetItems(mip::Linhas(layout->ListaDescricoes(QStringLiteral("#TITULO_MOVTO_TIPO"))));
}
