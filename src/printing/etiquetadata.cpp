#include "etiquetadata.h"

#include "config.h"
#include "grxmlreader.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxsql.h"

#include <algorithm>
#include <functional>

namespace etiquetadata {

struct TVocabulario {
    const char* tipo;
    const char* exibicao;
    const char* colunas;
};

const TVocabulario kVocabularios[] = {
    {"Cliente",
     "Nome,Endereço-Comercial,Endereço-Faturamento,Endereço-Entrega,Endereço-Cobrança,Endereço-EntregaNota,"
     "Municipio,Bairro,Estado,Cep,Contato",
     "nome,enderecoComercial,enderecoFaturamento,enderecoEntrega,enderecoCobranca,enderecoEntregaNota,"
     "municipio,bairro,estado,cep,contato"},
    {"Fornecedor",
     "Nome,Endereço-Comercial,Endereço-Faturamento,Endereço-Entrega,Endereço-Cobrança,Endereço-EntregaNota,"
     "Municipio,Bairro,Estado,Cep,Contato",
     "nome,enderecoComercial,enderecoFaturamento,enderecoEntrega,enderecoCobranca,enderecoEntregaNota,"
     "municipio,bairro,estado,cep,contato"},
    {"Transportadora",
     "Nome,Endereço-Comercial,Endereço-Faturamento,Endereço-Entrega,Endereço-Cobrança,Municipio,Bairro,Estado,"
     "Cep,Contato",
     "nome,enderecoComercial,enderecoFaturamento,enderecoEntrega,enderecoCobranca,municipio,bairro,estado,cep,"
     "contato"},
    {"Vendedor", "Nome,Endereço,Municipio,Bairro,Estado,Cep", "nome,endereco,municipio,bairro,estado,cep"},
    {"Produto",
     "Código,Descrição,Unidade-Venda,Código-Alternativo,Endereço-Físico,Código-Barra-Produto,"
     "Código-Barra-Alternativo,Código-Barra-Código,Unidade-Compra,Unidade-Estoque",
     "Codigo,Descricao,DescrUnidadeVenda,CodigoAlternativo,EnderecoFisico,CodigoBarraProduto,"
     "CodigoBarraAlternativo,CodigoBarraCodigo,DescrUnidadeCompra,DescrUnidadeEstoque"},
};

const TVocabulario* Vocabulario(const QString& tipo)
{
    for (const TVocabulario& v : kVocabularios)
        if (tipo == QLatin1String(v.tipo))
            return &v;
    return nullptr;
}

// The digits that follow `marca` in the entry, up to the next character that is not one.
QString Numero(const QString& entrada, const QString& marca)
{
    const int inicio = int(entrada.indexOf(marca));
    if (inicio < 0)
        return QString();
    QString digitos;
    for (int i = inicio + int(marca.size()); i < entrada.size() && entrada[i].isDigit(); ++i)
        digitos += entrada[i];
    return digitos;
}

}  // namespace etiquetadata

const QString TEtiquetaData::Prefixo = QStringLiteral("EQT_DATA_");

TEtiquetaData::TEtiquetaData(const QString& chave) : ChaveConfig(chave) {}

TEtiquetaData::~TEtiquetaData() = default;

QString TEtiquetaData::Chave(const QString& nome, const QString& tipo)
{
    return Prefixo + TypeCode(tipo) + nome.trimmed().toUpper() + QLatin1Char('(') + tipo + QLatin1Char(')');
}

QString TEtiquetaData::TypeCode(const QString& tipo)
{
    if (tipo == QLatin1String("Cliente") || tipo == QLatin1String("Vendedor") || tipo == QLatin1String("Fornecedor")
        || tipo == QLatin1String("Transportadora"))
        return QStringLiteral("01");
    if (tipo == QLatin1String("Produto"))
        return QStringLiteral("02");
    return QString();
}

QString TEtiquetaData::DisplayNames() const
{
    const etiquetadata::TVocabulario* v = etiquetadata::Vocabulario(TipoEtiqueta);
    return v ? QString::fromUtf8(v->exibicao) : QString();
}

QString TEtiquetaData::ColumnNames() const
{
    const etiquetadata::TVocabulario* v = etiquetadata::Vocabulario(TipoEtiqueta);
    return v ? QString::fromUtf8(v->colunas) : QString();
}

QStringList TEtiquetaData::Vocabulario(bool exibicao) const
{
    QStringList nomes = (exibicao ? DisplayNames() : ColumnNames()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    nomes << QStringLiteral("LogoMarca");
    return nomes;
}

QString TEtiquetaData::TranslateFields(const QString& lista, bool paraExibicao) const
{
    const QStringList origem = Vocabulario(!paraExibicao);
    const QStringList destino = Vocabulario(paraExibicao);
    const auto traduz = [&](const QString& nome) {
        for (int i = 0; i < origem.size(); ++i)
            if (origem[i].compare(nome.trimmed(), Qt::CaseInsensitive) == 0)
                return destino[i];
        throw EKxError(QStringLiteral("-O campo \"%1\" não pertence às etiquetas do tipo %2.")
                           .arg(nome.trimmed(), TipoEtiqueta));
    };
    QStringList traduzidos;
    for (const QString& entrada : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList partes;
        for (const QString& parte : entrada.split(QLatin1Char('+')))
            partes << traduz(parte);
        traduzidos << partes.join(QLatin1Char('+'));
    }
    return traduzidos.join(QLatin1Char(','));
}

void TEtiquetaData::SetColunas(const QString& exibicao)
{
    Colunas = TranslateFields(exibicao, false);
}

QString TEtiquetaData::GetColunasDisplay() const
{
    return TranslateFields(Colunas, true);
}

void TEtiquetaData::ValidaColunas() const
{
    TranslateFields(Colunas, true);
}

void TEtiquetaData::MoveFields(QStringList& origem, QStringList& destino, bool todos, QList<int> selecionados)
{
    const auto contem = [](const QString& nome, const char* marca) {
        return nome.toUpper().contains(QString::fromUtf8(marca).toUpper());
    };
    const auto quantos = [&](const char* marca) {
        int n = 0;
        for (const QString& d : destino)
            n += contem(d, marca) ? 1 : 0;
        return n;
    };
    QList<int> linhas;
    if (todos) {
        for (int i = int(origem.size()) - 1; i >= 0; --i)
            linhas << i;
    } else {
        std::sort(selecionados.begin(), selecionados.end());
        linhas = selecionados;
    }
    QList<int> movidas;
    for (int linha : std::as_const(linhas)) {
        if (linha < 0 || linha >= origem.size())
            continue;
        const QString entrada = origem[linha];
        bool fica = false;
        for (const char* marca : {"ENDEREÇO", "BARRA"})
            if (contem(entrada, marca) && quantos(marca) == 1)
                fica = true;
        if (fica)
            continue;
        for (const QString& parte : entrada.split(QLatin1Char('+')))
            destino << parte;
        movidas << linha;
    }
    std::sort(movidas.begin(), movidas.end(), std::greater<int>());
    for (int linha : std::as_const(movidas))
        origem.removeAt(linha);
}

QStringList TEtiquetaData::AvailableFields() const
{
    QStringList usados;
    for (const QString& entrada : Colunas.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        usados << entrada.trimmed().toUpper();
        for (const QString& parte : entrada.split(QLatin1Char('+')))
            usados << parte.trimmed().toUpper();
    }
    const QStringList colunas = ColumnNames().split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList exibicao = DisplayNames().split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList livres;
    for (int i = 0; i < colunas.size(); ++i)
        if (!usados.contains(colunas[i].toUpper()))
            livres << exibicao.value(i);
    return livres;
}

QString TEtiquetaData::PrintFields() const
{
    return QString(Colunas).remove(QLatin1Char('+'));
}

QString TEtiquetaData::PrintLayout() const
{
    return QString(PosicaoLayOut).remove(QLatin1Char('+'));
}

void TEtiquetaData::FindLayoutPosition(const QString& posicoes, const QString& campo, TRetPosicaoLayOut& retorno)
{
    for (const QString& entrada : posicoes.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int marca = int(entrada.indexOf(QLatin1Char('#')));
        if (marca < 3)
            continue;
        const QString nome = entrada.mid(3, marca - 3);
        if (nome.compare(campo, Qt::CaseInsensitive) != 0)
            continue;
        retorno.Campo = nome;
        retorno.Linha = etiquetadata::Numero(entrada, QStringLiteral("linha="));
        retorno.Coluna = etiquetadata::Numero(entrada, QStringLiteral("coluna="));
        if (campo.toUpper().contains(QLatin1String("BARRA"))) {
            retorno.Largura = etiquetadata::Numero(entrada, QStringLiteral("largura="));
            retorno.Altura = etiquetadata::Numero(entrada, QStringLiteral("altura="));
        }
    }
}

QString TEtiquetaData::JuntaLista(const QStringList& itens)
{
    QStringList saida;
    for (const QString& item : itens) {
        if (item.contains(QLatin1Char(' ')) || item.contains(QLatin1Char(',')) || item.contains(QLatin1Char('"'))
            || item.isEmpty())
            saida << QLatin1Char('"') + QString(item).replace(QStringLiteral("\""), QStringLiteral("\"\""))
                         + QLatin1Char('"');
        else
            saida << item;
    }
    return saida.join(QLatin1Char(','));
}

QStringList TEtiquetaData::SeparaLista(const QString& texto)
{
    QStringList itens;
    int i = 0;
    const int n = int(texto.size());
    while (i < n) {
        QString item;
        if (texto[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (texto[i] == QLatin1Char('"')) {
                    if (i + 1 < n && texto[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += texto[i++];
            }
            while (i < n && texto[i] != QLatin1Char(','))
                ++i;
        } else {
            while (i < n && texto[i] != QLatin1Char(','))
                item += texto[i++];
        }
        itens << item;
        ++i;  // the comma
    }
    return itens;
}

QString TEtiquetaData::CaptionsToText() const
{
    QStringList entradas;
    for (const TLegenda& l : Legendas)
        entradas << l.campo + QLatin1Char('@') + l.label;
    return JuntaLista(entradas);
}

void TEtiquetaData::CaptionsFromText(const QString& texto)
{
    Legendas.clear();
    for (const QString& entrada : SeparaLista(texto)) {
        const int arroba = int(entrada.indexOf(QLatin1Char('@')));
        if (arroba < 0)
            continue;
        Legendas.push_back({entrada.left(arroba).left(30), entrada.mid(arroba + 1).left(15)});
    }
}

void TEtiquetaData::ReadParams(TConfig& config)
{
    ModeloEtiqueta = config.GetValue(QStringLiteral("ModeloEtiqueta")).toString();
    TipoEtiqueta = config.GetValue(QStringLiteral("TipoEtiqueta")).toString();
    Colunas = config.GetValue(QStringLiteral("Colunas")).toString();
    CaptionsFromText(config.GetValue(QStringLiteral("label")).toString());
    PosicaoLayOut = config.IsSet(QStringLiteral("PosicaoLayOut"))
        ? config.GetValue(QStringLiteral("PosicaoLayOut")).toString()
        : QString();
    TipoCodigoBarra = config.IsSet(QStringLiteral("TipoCodigoBarra"))
        ? config.GetValue(QStringLiteral("TipoCodigoBarra")).toString()
        : QString();
}

void TEtiquetaData::WriteParams(TConfig& config) const
{
    const QString tipo = QStringLiteral("string");
    config.SetValue(QStringLiteral("TipoEtiqueta"), tipo, TipoEtiqueta);
    config.SetValue(QStringLiteral("ModeloEtiqueta"), tipo, ModeloEtiqueta);
    config.SetValue(QStringLiteral("Colunas"), tipo, Colunas);
    config.SetValue(QStringLiteral("label"), tipo, CaptionsToText());
    config.SetValue(QStringLiteral("PosicaoLayOut"), tipo, PosicaoLayOut);
    config.SetValue(QStringLiteral("TipoCodigoBarra"), tipo, TipoCodigoBarra);
}

void TEtiquetaData::Load()
{
    TConfig config(ChaveConfig);
    config.Load();
    ReadParams(config);
}

void TEtiquetaData::Save()
{
    TConfig config(ChaveConfig);
    config.Load();
    WriteParams(config);
    config.Save();
}

void TEtiquetaData::ImportFromFile(const QString& arquivo)
{
    TConfig config(ChaveConfig);
    config.Reader()->LoadFromFile(arquivo);
    ReadParams(config);
    config.Save();
}

void TEtiquetaData::ExportToFile(const QString& arquivo)
{
    TConfig config(ChaveConfig);
    config.Load();
    ReadParams(config);
    config.Reader()->SaveToFile(arquivo);
}

std::unique_ptr<TKxDataSet> TEtiquetaDataDAO::ListConfigs(const QString& prefixo, bool pulaTipo)
{
    const int inicio = int(prefixo.size()) + (pulaTipo ? 3 : 1);
    std::unique_ptr<TKxDataSet> lista(TKxDataSet::CreateQuery(
        QStringLiteral("SELECT KX_SUBSTR(PK_CONFIG, %1, %2) AS NOME, PK_CONFIG FROM RIRERERERO "
                       "WHERE PK_CONFIG STARTING WITH :PREFIXO ORDER BY PK_CONFIG")
            .arg(inicio)
            .arg(60 - inicio)));
    lista->SetParamByName(QStringLiteral("PREFIXO"), prefixo.toUpper());
    lista->Open();
    return lista;
}

void TEtiquetaDataDAO::DeleteConfig(const QString& chave)
{
    kxsql::Exec(GetDefaultConnection(), QStringLiteral("DELETE FROM RIRERERERO WHERE PK_CONFIG = :CHAVE"),
                {{QStringLiteral("CHAVE"), chave.toUpper()}});
}

std::unique_ptr<TKxDataSet> TEtiquetaDataFacade::ListConfigs(const QString& prefixo, bool pulaTipo)
{
    return TEtiquetaDataDAO::ListConfigs(prefixo, pulaTipo);
}

void TEtiquetaDataFacade::DeleteConfig(const QString& chave)
{
    TEtiquetaDataDAO::DeleteConfig(chave);
}
