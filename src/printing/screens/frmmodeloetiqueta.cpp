#include "frmmodeloetiqueta.h"

#include "etiqueta.h"
#include "formlauncher.h"
#include "grxmlprop.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

namespace frmmodeloetiqueta {

QString Texto(double valor)
{
    return TGRXMLProp::FloatToText(valor);
}

double Numero(const QLineEdit* edit)
{
    double valor = 0;
    if (!TGRXMLProp::TextToFloat(edit->text(), &valor))
        throw EKxError(QStringLiteral("'%1' não é um valor de ponto flutuante válido.").arg(edit->text()));
    return valor;
}

int Inteiro(const QLineEdit* edit)
{
    bool ok = false;
    const int valor = edit->text().trimmed().toInt(&ok);
    if (!ok)
        throw EKxError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(edit->text()));
    return valor;
}

const char* const kAjudaTermica =
    "Cole o Texto padrão de Etiqueta gerado pelo aplicativo \n"
    "da mesma na caixa de texto ao lado ----------->\n"
    "Use as Macros utilizando a seguinte forma:\n"
    "<%NomeMacro%>\n"
    "Macros Disponiveis:\n"
    "<%NumPedido%> Número do pedido\n"
    "<%CodBarra%> Código de barras do produto.\n"
    "<%CodProd%> Código do Produto\n"
    "<%ClienteLn1%> Primeira linha do nome do cliente.\n"
    "<%ClienteLn2%> Segunda linha do nome do cliente.\n"
    "<%NomeProdLn1%> Primeira linha do nome do produto.\n"
    "<%NomeProdLn2%> Segunda linha do nome do produto.";

}  // namespace frmmodeloetiqueta

using namespace frmmodeloetiqueta;

std::function<bool(QFont& fonte)> TfrmModeloEtiqueta::EscolheFonte = [](QFont& fonte) {
    bool ok = false;
    const QFont escolhida = QFontDialog::getFont(&ok, fonte, QApplication::activeWindow());
    if (ok)
        fonte = escolhida;
    return ok;
};

TfrmModeloEtiqueta::TfrmModeloEtiqueta(QWidget* parent) : TGRFrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmModeloEtiqueta"));
    setWindowTitle(QStringLiteral("Configuração Modelo de Etiqueta"));
    auto* principal = new QHBoxLayout(ClientArea());
    auto* esquerda = new QVBoxLayout;
    principal->addLayout(esquerda);
    const auto edit = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaximumWidth(90);
        return e;
    };

    auto* pagina = new QGroupBox(QStringLiteral(" Configuração da Página  (Centimêtro)"), this);
    auto* formPagina = new QFormLayout(pagina);
    kxcbTamanhoPapel = new QComboBox(pagina);
    kxcbTamanhoPapel->setObjectName(QStringLiteral("kxcbTamanhoPapel"));
    kxcbTamanhoPapel->addItems({QStringLiteral("CARTA"), QStringLiteral("A4"), QStringLiteral("PERSONALIZADO"),
                                TEtiqueta::PapelTermico});
    formPagina->addRow(QStringLiteral("Tamanho do Papel"), kxcbTamanhoPapel);
    kxleLarguraPagina = edit("kxleLarguraPagina");
    kxleAlturaPagina = edit("kxleAlturaPagina");
    formPagina->addRow(QStringLiteral("Largura da Página"), kxleLarguraPagina);
    formPagina->addRow(QStringLiteral("Altura da Página"), kxleAlturaPagina);
    auto* margem = new QGroupBox(QStringLiteral(" Margem "), pagina);
    auto* gradeMargem = new QGridLayout(margem);
    kxleMargemSuperior = edit("kxleMargemSuperior");
    kxleMargemInferior = edit("kxleMargemInferior");
    kxleMargemEsquerda = edit("kxleMargemEsquerda");
    kxleMargemDireita = edit("kxleMargemDireita");
    const QList<QPair<QString, QLineEdit*>> margens{{QStringLiteral("Superior"), kxleMargemSuperior},
                                                    {QStringLiteral("Inferior"), kxleMargemInferior},
                                                    {QStringLiteral("Esquerda"), kxleMargemEsquerda},
                                                    {QStringLiteral("Direita"), kxleMargemDireita}};
    for (int i = 0; i < margens.size(); ++i) {
        gradeMargem->addWidget(new QLabel(margens[i].first, margem), i / 2, (i % 2) * 2);
        gradeMargem->addWidget(margens[i].second, i / 2, (i % 2) * 2 + 1);
    }
    formPagina->addRow(margem);
    auto* orientacao = new QGroupBox(QStringLiteral(" Orientação "), pagina);
    auto* linhaOrientacao = new QHBoxLayout(orientacao);
    rbRetrato = new QRadioButton(QStringLiteral("Retrato"), orientacao);
    rbPaisagem = new QRadioButton(QStringLiteral("Paisagem"), orientacao);
    linhaOrientacao->addWidget(rbRetrato);
    linhaOrientacao->addWidget(rbPaisagem);
    formPagina->addRow(orientacao);
    esquerda->addWidget(pagina);

    auto* etiqueta = new QGroupBox(QStringLiteral("Configuração da Etiqueta  (Centimêtro)"), this);
    auto* formEtiqueta = new QFormLayout(etiqueta);
    kxleNumeroEtiquetaPorPagina = edit("kxleNumeroEtiquetaPorPagina");
    kxleNumeroColunaPorPagina = edit("kxleNumeroColunaPorPagina");
    kxleAlturaEtiqueta = edit("kxleAlturaEtiqueta");
    kxleLarguraEntreColunas = edit("kxleLarguraEntreColunas");
    formEtiqueta->addRow(QStringLiteral("Nº de Etiquetas por Página"), kxleNumeroEtiquetaPorPagina);
    formEtiqueta->addRow(QStringLiteral("Nº de Colunas por Página"), kxleNumeroColunaPorPagina);
    formEtiqueta->addRow(QStringLiteral("Altura da Etiqueta"), kxleAlturaEtiqueta);
    formEtiqueta->addRow(QStringLiteral("Largura Entre as Colunas"), kxleLarguraEntreColunas);
    auto* ordem = new QGroupBox(QStringLiteral("Ordem de Impressão"), etiqueta);
    auto* linhaOrdem = new QHBoxLayout(ordem);
    rbLinhaColuna = new QRadioButton(QStringLiteral("Linha X Coluna"), ordem);
    rbColunaLinha = new QRadioButton(QStringLiteral("Coluna X Linha"), ordem);
    linhaOrdem->addWidget(rbLinhaColuna);
    linhaOrdem->addWidget(rbColunaLinha);
    formEtiqueta->addRow(ordem);
    auto* fonte = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("&Fonte"), etiqueta);
    lblNomeFonte = new QLabel(etiqueta);
    lblTamanhoFonte = new QLabel(etiqueta);
    fonte->addWidget(SpeedButton1);
    fonte->addWidget(new QLabel(QStringLiteral("Fonte:"), etiqueta));
    fonte->addWidget(lblNomeFonte);
    fonte->addWidget(new QLabel(QStringLiteral("Tamanho:"), etiqueta));
    fonte->addWidget(lblTamanhoFonte);
    formEtiqueta->addRow(fonte);
    esquerda->addWidget(etiqueta);
    auto* botoes = new QHBoxLayout;
    SpeedButton2 = new QPushButton(QStringLiteral("&Gravar"), this);
    SpeedButton2->setToolTip(QStringLiteral("Grava configuração da etiqueta"));
    SpeedButton3 = new QPushButton(QStringLiteral("&Cancelar"), this);
    botoes->addStretch(1);
    botoes->addWidget(SpeedButton2);
    botoes->addWidget(SpeedButton3);
    esquerda->addLayout(botoes);

    gbTermica = new QGroupBox(QStringLiteral("Macros Impressora Termica"), this);
    auto* termica = new QVBoxLayout(gbTermica);
    auto* porta = new QFormLayout;
    EdtPorta = new QLineEdit(gbTermica);
    EdtPorta->setObjectName(QStringLiteral("EdtPorta"));
    porta->addRow(QStringLiteral("Porta "), EdtPorta);
    termica->addLayout(porta);
    auto* ajuda = new QLabel(QString::fromUtf8(kAjudaTermica), gbTermica);
    termica->addWidget(ajuda);
    principal->addWidget(gbTermica);
    MemoTermica = new QPlainTextEdit(this);
    MemoTermica->setObjectName(QStringLiteral("MemoTermica"));
    principal->addWidget(MemoTermica, 1);

    connect(kxcbTamanhoPapel, &QComboBox::currentIndexChanged, this, [this] { kxcbTamanhoPapelChange(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            GravaModelo();
            accept();
        });
    });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { reject(); });
}

TfrmModeloEtiqueta::~TfrmModeloEtiqueta() = default;

void TfrmModeloEtiqueta::Edita(const QString& chave, const QString& modo)
{
    TfrmModeloEtiqueta tela(KxMainWindow());
    tela.Chave = chave;
    tela.Modo = modo;
    tela.CreateForm();
    tela.CarregaModelo();
    KxExecModal(&tela);
}

void TfrmModeloEtiqueta::CarregaModelo()
{
    TEtiqueta modelo(Chave);
    if (Modo != QLatin1String("NOVO"))
        modelo.Load();
    kxleMargemSuperior->setText(Texto(modelo.MargemSuperior));
    kxleMargemInferior->setText(Texto(modelo.MargemInferior));
    kxleMargemEsquerda->setText(Texto(modelo.MargemEsquerda));
    kxleMargemDireita->setText(Texto(modelo.MargemDireita));
    kxleNumeroEtiquetaPorPagina->setText(QString::number(modelo.NumeroEtiquetaPagina));
    kxleNumeroColunaPorPagina->setText(QString::number(modelo.NumeroColunaPagina));
    kxleAlturaEtiqueta->setText(Texto(modelo.AlturaEtiqueta));
    kxleLarguraEntreColunas->setText(Texto(modelo.LarguraEntreColunas));
    int papel = 2;
    if (modelo.TamanhoPapel == QLatin1String("CARTA"))
        papel = 0;
    else if (modelo.TamanhoPapel == QLatin1String("A4"))
        papel = 1;
    else if (modelo.Termica())
        papel = 3;
    kxcbTamanhoPapel->setCurrentIndex(papel);
    kxcbTamanhoPapelChange();
    MemoTermica->setPlainText(modelo.Termica() ? modelo.LayoutZebra : QString());
    EdtPorta->setText(modelo.Termica() ? modelo.PortaImpressora : QString());
    kxleLarguraPagina->setText(Texto(modelo.LarguraPagina));
    kxleAlturaPagina->setText(Texto(modelo.AlturaPagina));
    lblNomeFonte->setText(modelo.fonteEtiqueta);
    lblTamanhoFonte->setText(QString::number(modelo.tamanhoFonteEtiqueta));
    (modelo.OrientacaoPapel == QLatin1String("RETRATO") ? rbRetrato : rbPaisagem)->setChecked(true);
    (modelo.OrdemDeImpressao == QLatin1String("LC") ? rbLinhaColuna : rbColunaLinha)->setChecked(true);
}

void TfrmModeloEtiqueta::kxcbTamanhoPapelChange()
{
    const QString papel = kxcbTamanhoPapel->currentText();
    const bool termica = papel == TEtiqueta::PapelTermico;
    const bool personalizado = papel == QLatin1String("PERSONALIZADO");
    gbTermica->setVisible(termica);
    MemoTermica->setVisible(termica);
    kxleLarguraPagina->setEnabled(personalizado);
    kxleAlturaPagina->setEnabled(personalizado);
}

void TfrmModeloEtiqueta::SpeedButton1Click()
{
    QFont fonte(lblNomeFonte->text());
    fonte.setPointSize(lblTamanhoFonte->text().toInt());
    if (EscolheFonte && EscolheFonte(fonte)) {
        lblNomeFonte->setText(fonte.family());
        lblTamanhoFonte->setText(QString::number(fonte.pointSize()));
    }
}

void TfrmModeloEtiqueta::GravaModelo()
{
    // Every number is read before anything is stored.
    TEtiqueta modelo(Chave);
    modelo.AlturaEtiqueta = Numero(kxleAlturaEtiqueta);
    modelo.LarguraEntreColunas = Numero(kxleLarguraEntreColunas);
    modelo.MargemSuperior = Numero(kxleMargemSuperior);
    modelo.MargemInferior = Numero(kxleMargemInferior);
    modelo.MargemEsquerda = Numero(kxleMargemEsquerda);
    modelo.MargemDireita = Numero(kxleMargemDireita);
    modelo.NumeroEtiquetaPagina = Inteiro(kxleNumeroEtiquetaPorPagina);
    modelo.NumeroColunaPagina = Inteiro(kxleNumeroColunaPorPagina);
    modelo.LarguraPagina = kxleLarguraPagina->text().trimmed().isEmpty() ? 0 : Numero(kxleLarguraPagina);
    modelo.AlturaPagina = kxleAlturaPagina->text().trimmed().isEmpty() ? 0 : Numero(kxleAlturaPagina);
    modelo.TamanhoPapel = kxcbTamanhoPapel->currentText();
    modelo.OrientacaoPapel = (rbRetrato->isChecked() ? rbRetrato : rbPaisagem)->text().toUpper();
    modelo.fonteEtiqueta = lblNomeFonte->text();
    modelo.tamanhoFonteEtiqueta = lblTamanhoFonte->text().toInt();
    modelo.OrdemDeImpressao = rbLinhaColuna->isChecked() ? QStringLiteral("LC") : QStringLiteral("CL");
    modelo.LayoutZebra = MemoTermica->toPlainText();
    modelo.PortaImpressora = EdtPorta->text();
    modelo.Save();
}
