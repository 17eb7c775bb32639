#include "layoutcheque.h"

#include "grxmlprop.h"
#include "grxmlproplist.h"
#include "grxmlreader.h"

namespace layoutcheque {

namespace {

void Carrega(TGRXMLReader& leitor, const QString& xml)
{
    leitor.SetCreateOnSeek(true);
    leitor.SetActive(true);
    if (!xml.trimmed().isEmpty())
        leitor.SetXMLText(xml);
}

QString Texto(TGRXMLReader& leitor, const char* nome)
{
    TGRXMLProp* p = leitor.FindProp(QString::fromLatin1(nome));
    return p ? p->Value() : QString();
}

double Real(TGRXMLReader& leitor, const char* nome)
{
    double valor = 0;
    return TGRXMLProp::TextToFloat(Texto(leitor, nome), &valor) ? valor : 0;
}

int Inteiro(TGRXMLReader& leitor, const char* nome)
{
    bool ok = false;
    const int valor = Texto(leitor, nome).trimmed().toInt(&ok);
    return ok ? valor : 0;
}

void Grava(TGRXMLReader& leitor, const char* nome, const char* tipo, const QVariant& valor)
{
    leitor.ForceProp(QString::fromLatin1(nome))->SetTypedValue(QString::fromLatin1(tipo), valor);
}

} // namespace

QString AplicaConfig(const QString& xml, const TConfigLayoutCheque& config)
{
    TGRXMLReader leitor;
    Carrega(leitor, xml);
    Grava(leitor, "TypePrinter", "String", config.Matricial ? QStringLiteral("M") : QStringLiteral("J"));
    Grava(leitor, "qtdChequesPorPagina", "Integer", config.ChequesPorPagina);
    Grava(leitor, "AlturaCheque", "Float", config.AlturaCheque);
    Grava(leitor, "LarguraCheque", "Float", config.LarguraCheque);
    Grava(leitor, "qtdLinhasMargem", "Float", config.LinhasMargem);
    Grava(leitor, "PortaCheque", "String", config.PortaCheque);
    Grava(leitor, "ModeloImpressora", "Integer", config.ModeloImpressora);
    return leitor.GetXMLText();
}

TConfigLayoutCheque LeConfig(const QString& xml)
{
    TConfigLayoutCheque config;
    if (xml.trimmed().isEmpty())
        return config;
    TGRXMLReader leitor;
    leitor.SetActive(true);
    leitor.SetXMLText(xml);
    config.Matricial = Texto(leitor, "TypePrinter").trimmed() == QLatin1String("M");
    config.ChequesPorPagina = Inteiro(leitor, "qtdChequesPorPagina");
    config.AlturaCheque = Real(leitor, "AlturaCheque");
    config.LarguraCheque = Real(leitor, "LarguraCheque");
    config.LinhasMargem = Real(leitor, "qtdLinhasMargem");
    config.PortaCheque = Texto(leitor, "PortaCheque");
    config.ModeloImpressora = Inteiro(leitor, "ModeloImpressora");
    return config;
}

QString ChaveAoGravar(bool novo, const QString& chaveAtual, const QString& idDocumento)
{
    return novo ? idDocumento : chaveAtual;
}

void Exporta(const QString& arquivo, const QString& xml, const QString& descricao, const QString& grupo,
             const QString& chave)
{
    TGRXMLReader leitor;
    Carrega(leitor, xml);
    Grava(leitor, "Descricao", "String", descricao);
    Grava(leitor, "Grupo", "String", grupo);
    Grava(leitor, "PK_LayOutExp", "String", chave);
    leitor.SaveToFile(arquivo);
}

TLayoutChequeArquivo Importa(const QString& arquivo)
{
    TGRXMLReader leitor;
    leitor.SetActive(true);
    leitor.LoadFromFile(arquivo);
    TLayoutChequeArquivo lido;
    lido.Descricao = Texto(leitor, "Descricao");
    lido.Grupo = Texto(leitor, "Grupo");
    lido.Chave = Texto(leitor, "PK_LayOutExp");
    // What only the file carries stays out of the layout it brings.
    TGRXMLPropList* raiz = leitor.GetRoot()->Children();
    for (const char* nome : {"Descricao", "Grupo", "PK_LayOutExp"}) {
        if (TGRXMLProp* p = leitor.FindProp(QString::fromLatin1(nome))) {
            const int donos = p->HolderCount() + (p->KeptByOwner() ? 1 : 0);
            raiz->Remove(p);
            if (donos < 2 && p->HolderCount() == 0)
                delete p;
        }
    }
    lido.Xml = leitor.GetXMLText();
    return lido;
}

} // namespace layoutcheque
