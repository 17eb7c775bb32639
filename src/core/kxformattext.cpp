/*
 * Writes and reads Windows-1252 text files, fixed-width or delimited, through named record
 * layouts, and builds those layouts from a stored definition. The definition text holds two data
 * packets between markers: the general info and the column rows. SetDefinicao loads both packets.
 * AplicaDefinicao checks every limit first and only then copies the settings and creates the
 * layouts. Writing collects lines in a buffer and flushes it in 64 KiB blocks into a QSaveFile,
 * which replaces the target only when the file is closed without error. Reading pulls 64 KiB
 * blocks and splits lines at LF. The mode member tells which file is open and guards each read and
 * write call.
 */
#include "kxformattext.h"

#include "kxcp1252.h"

#include "kxclientdataset.h"
#include "kxdatapacket.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxsysutils.h"

#include <QDate>

#include <cmath>
#include <cstring>
#include <exception>

namespace KxFormatTextImpl {

// These markers frame the two data packets inside the definition text. GetDefinicao writes them
// and SetDefinicao searches for them.
const QString kIniInfo = QStringLiteral("[#START_INFOGERAL#]");
const QString kFimInfo = QStringLiteral("[#END_INFOGERAL#]");
const QString kIniLinha = QStringLiteral("[#START_LINE#]");
const QString kFimLinha = QStringLiteral("[#END_LINE#]");

// Size of each block read from the file, and the buffer size at which writing flushes to disk.
constexpr qsizetype kBloco = 64 * 1024;

TKxFieldDef Campo(const QString& nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef def;
    def.Name = nome;
    def.DataType = tipo;
    def.Size = tamanho;
    return def;
}

// Gives an empty string when the field does not exist, so a definition without that column reads
// as empty text.
QString Texto(TKxClientDataSet* ds, const QString& campo)
{
    const TKxField* f = ds->FindField(campo);
    return f ? f->AsString() : QString();
}

// 64 bits: a stored definition may bring any number, checked before use.
qint64 Inteiro(TKxClientDataSet* ds, const QString& campo)
{
    // A missing or null field reads as 0.
    const TKxField* f = ds->FindField(campo);
    return f && !f->IsNull() ? f->AsLargeInt() : 0;
}

// Walks every row of a table whatever its filter, then puts the filter and the
// current row back.
class TTodasLinhas {
public:
    // The bookmark is taken in browse mode before the filter is dropped, so it marks the row the
    // user was on.
    explicit TTodasLinhas(TKxClientDataSet* ds)
        : m_ds(ds), m_filtrado(ds->Filtered())
    {
        m_ds->CheckBrowseMode();
        m_marca = m_ds->GetBookmark();
        m_ds->DisableControls();
        if (m_filtrado)
            m_ds->SetFiltered(false);
    }
    // Errors from restoring the filter or the row are swallowed, because this may run while an
    // exception unwinds. EnableControls runs in every case and pairs the DisableControls of the
    // constructor.
    ~TTodasLinhas()
    {
        try {
            if (m_filtrado)
                m_ds->SetFiltered(true);
            if (m_marca && m_ds->BookmarkValid(m_marca))
                m_ds->GotoBookmark(m_marca);
        } catch (...) {
        }
        m_ds->EnableControls();
    }

private:
    TKxClientDataSet* m_ds;
    bool m_filtrado;
    TKxBookmark m_marca = 0;
};

// Widest text a date or time mask writes ("DD/MM/AAAA" 10, "HHMM" 4).
int LarguraMascara(const QString& mascara, bool data)
{
    int largura = 0;
    for (qsizetype i = 0; i < mascara.size();) {
        char16_t letra = mascara.at(i).toUpper().unicode();
        // In a date mask "A" counts as the year letter "Y", so "AAAA" is measured as "YYYY".
        if (data && letra == u'A')
            letra = u'Y';
        const bool campo = data ? (letra == u'D' || letra == u'M' || letra == u'Y')
                                : (letra == u'H' || letra == u'M' || letra == u'S');
        qsizetype fim = i + 1;
        if (campo) {
            while (fim < mascara.size()) {
                char16_t c = mascara.at(fim).toUpper().unicode();
                if (data && c == u'A')
                    c = u'Y';
                if (c != letra)
                    break;
                ++fim;
            }
            // A year run longer than two letters counts four. Every other run counts two whatever
            // its length, so "YYY" gives 4 and "M" gives 2. For "DD/MM/AAAA" the sum is 2+1+2+1+4
            // = 10.
            largura += (letra == u'Y' && fim - i > 2) ? 4 : 2;
        } else {
            // Any other character, such as a separator, takes one position.
            largura += 1;
        }
        i = fim;
    }
    return largura;
}

// An integer rounded half to even, as the delimited lines write short numbers.
qint64 InteiroPar(const QVariant& v, bool* ok)
{
    *ok = true;
    TKxDecimal d;
    if (v.typeId() == qMetaTypeId<TKxDecimal>()) {
        d = v.value<TKxDecimal>();
    } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double x = v.toDouble();
        // Values beyond ±9e18 are refused because they come close to the qint64 limit of about
        // 9.22e18. In the default rounding mode, nearbyint rounds halves to even.
        if (!std::isfinite(x) || std::fabs(x) > 9e18) {
            *ok = false;
            return 0;
        }
        return qint64(std::nearbyint(x));
    } else if (v.typeId() == QMetaType::QString) {
        if (!TKxDecimal::TryParse(v.toString().trimmed(), &d)) {
            *ok = false;
            return 0;
        }
    } else {
        // Other types convert directly, and ok reports whether the conversion worked.
        return v.toLongLong(ok);
    }
    qint64 p = 1;
    for (int i = 0; i < d.Scale(); ++i)
        p *= 10;
    // Division truncates toward zero, and r is the absolute remainder. With Units 25 and Scale 1:
    // p is 10, q is 2, r is 5, and q is even, so the result is 2. Units 35 gives 4. Units -35
    // gives q -3, and since q is odd the result is -4.
    qint64 q = d.Units() / p;
    const qint64 r = std::llabs(d.Units() % p);
    if (2 * r > p || (2 * r == p && (q % 2) != 0))
        q += d.Units() < 0 ? -1 : 1;
    return q;
}

// A line of `n` blanks in `linha`, reusing its storage (QString::fill goes one
// character at a time).
void LinhaEmBranco(QString& linha, qsizetype n)
{
    linha.resize(n);
    char* p = reinterpret_cast<char*>(linha.data());
    // Four UTF-16 spaces (0x0020 each) fit in one 64-bit word. Because the four halves are equal,
    // byte order does not matter.
    constexpr quint64 kQuatro = 0x0020002000200020ull;
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4)
        std::memcpy(p + i * 2, &kQuatro, sizeof kQuatro);
    // The last 0 to 3 characters take two bytes of the same pattern each.
    for (; i < n; ++i)
        std::memcpy(p + i * 2, &kQuatro, 2);
}

} // namespace KxFormatTextImpl

using namespace KxFormatTextImpl;

TKxFormatText::TKxFormatText()
{
    CriaTabelasDefinicao();
}

TKxFormatText::~TKxFormatText()
{
    // Freed while an exception unwinds the writer: the file is not whole.
    if (m_modo == mdEscrita && std::uncaught_exceptions() > m_excecoesAoCriar)
        DescartaArquivo();
    FechaSemErro();
}

// --- record layouts

int TKxFormatText::IndexOfRegistro(const QString& nome) const
{
    // The name is trimmed and compared without case, so " h01" finds the layout "H01".
    const QStringView chave = QStringView(nome).trimmed();
    for (size_t i = 0; i < m_registros.size(); ++i)
        if (chave.compare(m_registros[i]->Nome(), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

TKxColFormatList* TKxFormatText::AddRegistro(const QString& nome)
{
    const int i = IndexOfRegistro(nome);
    // An existing name returns its layout, so every definition row of one line adds its columns to
    // the same layout.
    if (i >= 0)
        return m_registros[size_t(i)].get();
    m_registros.push_back(std::make_unique<TKxColFormatList>(nome, this));
    return m_registros.back().get();
}

TKxColFormatList* TKxFormatText::Registro(const QString& nome) const
{
    return GetRegistro(IndexOfRegistro(nome));
}

TKxColFormatList* TKxFormatText::GetRegistro(int index) const
{
    if (index < 0 || index >= RegistroCount())
        return nullptr;
    return m_registros[size_t(index)].get();
}

TKxColFormatList* TKxFormatText::RegistroExistente(const QString& nome) const
{
    TKxColFormatList* registro = Registro(nome);
    // This is the throwing lookup used by the writers, so an unknown record name never writes an
    // empty line.
    if (!registro)
        throw EKxError(QStringLiteral("-O registro \"%1\" não existe no layout.").arg(nome));
    return registro;
}

// --- files

QString TKxFormatText::CaminhoArquivo() const
{
    QString pasta = Diretorio.trimmed();
    // A slash is added only when the folder lacks one. An empty folder leaves just the file name,
    // which is then relative to the working directory.
    if (!pasta.isEmpty() && !pasta.endsWith(u'/') && !pasta.endsWith(u'\\'))
        pasta.append(u'/');
    return pasta + NomeArquivo;
}

void TKxFormatText::ErroArquivo(const QString& acao) const
{
    const QString motivo = m_gravacao ? m_gravacao->errorString() : m_arquivo.errorString();
    throw EKxError(QStringLiteral("Erro de entrada/saída ao %1 o arquivo \"%2\": %3").arg(acao, m_caminho, motivo));
}

void TKxFormatText::DescartaArquivo() noexcept
{
    if (!m_gravacao)
        return;
    // Cancelling and then destroying the QSaveFile drops the temporary file and leaves any
    // existing target untouched.
    m_gravacao->cancelWriting();
    m_gravacao.reset();  // the temporary file goes with it
    if (m_modo == mdEscrita)
        m_modo = mdFechado;
    m_buffer.resize(0);
    m_posBuffer = 0;
}

void TKxFormatText::AbreModo(TModo modo)
{
    // Any open file is closed first. Closing a writer commits it and can throw before the new file
    // is opened.
    FechaArquivo();
    m_caminho = CaminhoArquivo();
    if (modo == mdEscrita) {
        m_gravacao = std::make_unique<QSaveFile>(m_caminho);
        if (!m_gravacao->open(QIODevice::WriteOnly)) {
            const QString motivo = m_gravacao->errorString();
            m_gravacao.reset();
            throw EKxError(
                QStringLiteral("Erro de entrada/saída ao criar o arquivo \"%1\": %2").arg(m_caminho, motivo));
        }
        // Saved for the destructor's check.
        m_excecoesAoCriar = std::uncaught_exceptions();
    } else {
        m_arquivo.setFileName(m_caminho);
        // The file is opened Unbuffered because reads already go into m_buffer in 64 KiB blocks.
        if (!m_arquivo.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            ErroArquivo(QStringLiteral("abrir"));
    }
    m_modo = modo;
    m_buffer.resize(0);
    m_posBuffer = 0;
    m_fimArquivo = false;
}

void TKxFormatText::CriaArquivo()
{
    // An empty name is built from the FormatoNomArq pattern before the file is opened.
    if (NomeArquivo.isEmpty())
        GeraNomeArquivo();
    AbreModo(mdEscrita);
}

void TKxFormatText::AbreArquivo()
{
    AbreModo(mdLeitura);
}

void TKxFormatText::Descarrega()
{
    if (m_buffer.isEmpty())
        return;
    // A failed or short write discards the whole file, so a partial file never takes the target
    // name.
    if (!m_gravacao || m_gravacao->write(m_buffer) != m_buffer.size()) {
        const QString motivo = m_gravacao ? m_gravacao->errorString() : QString();
        DescartaArquivo();
        throw EKxError(QStringLiteral("Erro de entrada/saída ao gravar o arquivo \"%1\": %2").arg(m_caminho, motivo));
    }
    m_buffer.resize(0);
}

void TKxFormatText::FechaArquivo()
{
    if (m_modo == mdFechado)
        return;
    if (m_modo == mdEscrita) {
        Descarrega();  // a refused write drops the file
        // The mode becomes closed before commit is called. A failing commit therefore does not
        // leave the object claiming an open writer.
        m_modo = mdFechado;
        // The file takes its name only now, whole.
        if (!m_gravacao->commit()) {
            const QString motivo = m_gravacao->errorString();
            m_gravacao.reset();
            m_buffer.resize(0);
            throw EKxError(
                QStringLiteral("Erro de entrada/saída ao fechar o arquivo \"%1\": %2").arg(m_caminho, motivo));
        }
        m_gravacao.reset();
    } else {
        m_modo = mdFechado;
        m_arquivo.close();
    }
    m_buffer.resize(0);
    m_posBuffer = 0;
}

void TKxFormatText::FechaSemErro() noexcept
{
    try {
        FechaArquivo();
    } catch (...) {
    }
}

void TKxFormatText::EscreveLinha(QStringView linha)
{
    if (m_modo != mdEscrita)
        throw EKxError(QStringLiteral("Erro de entrada/saída: o arquivo \"%1\" não está aberto para gravação.")
                           .arg(CaminhoArquivo()));
    const qsizetype inicio = m_buffer.size();
    const qsizetype ruim = KxCp1252Append(linha, m_buffer);
    if (ruim >= 0) {
        // The bytes already added for this line are cut back, so the buffer only ever holds whole
        // lines. The position in the message is 1-based, so a value of 4 here is reported as
        // position 5.
        m_buffer.resize(inicio);
        const char16_t c = linha.at(ruim).unicode();
        throw EKxError(QStringLiteral("-A posição %1 da linha traz o caractere \"%2\" (U+%3), que não existe na página "
                                      "de código Windows-1252 do arquivo.")
                           .arg(ruim + 1)
                           .arg(QString(QChar(c)),
                                QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
    }
    // Every line ends with CR LF, which the reader strips again.
    m_buffer.append("\r\n", 2);
    if (m_buffer.size() >= kBloco)
        Descarrega();
}

int TKxFormatText::LarguraLinha() const
{
    if (TamLinha > TKxColFormat::MaxPosicao)
        throw EKxError(QStringLiteral("-O tamanho de linha %1 passa do limite de %2 posições.")
                           .arg(TamLinha)
                           .arg(TKxColFormat::MaxPosicao));
    // A negative TamLinha counts as width 0.
    return qMax(0, TamLinha);
}

void TKxFormatText::GravaRegistro(const QString& nome)
{
    TKxColFormatList* registro = RegistroExistente(nome);
    if (!Separador.trimmed().isEmpty()) {
        EscreveLinha(LinhaDelimitada(registro));
        return;
    }
    // For a fixed-width record, a blank line of TamLinha characters is laid out first. The
    // record's columns are then laid over it.
    LinhaEmBranco(m_linha, LarguraLinha());
    registro->SobrepoeLinha(m_linha);
    EscreveLinha(m_linha);
}

void TKxFormatText::GravaRegistros(const QStringList& nomes)
{
    // All the named records are laid over one shared line. Before each one, the line is padded
    // with blanks up to TamLinha if it is shorter.
    m_linha.resize(0);
    const int largura = LarguraLinha();
    for (const QString& nome : nomes) {
        TKxColFormatList* registro = RegistroExistente(nome);
        if (m_linha.size() < largura)
            m_linha.append(QString(largura - m_linha.size(), u' '));
        registro->SobrepoeLinha(m_linha);
    }
    EscreveLinha(m_linha);
}

QString TKxFormatText::LinhaDelimitada(TKxColFormatList* registro) const
{
    const QString separador = Separador.trimmed();
    // With separator ";" and SeparadorNasPontas off, a record whose columns are 0 to 4 writes
    // columns 1, 2 and 3 as "a;b;c". With SeparadorNasPontas on it writes ";a;b;c;".
    QString linha = SeparadorNasPontas ? separador : QString();
    // The first and the last column are never written.
    const int ultimo = registro->Count() - 2;
    for (int i = 1; i <= ultimo; ++i) {
        TKxColFormat* col = registro->GetCol(i);
        QString texto;
        const char16_t tipo = col->Formato.isEmpty() ? u'\0' : col->Formato.at(0).toUpper().unicode();
        // A null value leaves an empty field between the separators.
        if (KxIsNull(col->Value())) {
        } else if (tipo == u'D') {
            texto = col->AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
        } else if (tipo == u'N' && col->AsString().size() < 10) {
            bool ok = false;
            const qint64 inteiro = InteiroPar(col->Value(), &ok);
            if (!ok)
                throw EKxError(QStringLiteral("Não foi possível converter o valor \"%1\" da coluna %2 em número.")
                                   .arg(col->AsString(), col->Nome()));
            texto = QString::number(inteiro);
        } else {
            texto = col->AsString();
        }
        linha += texto;
        if (i < ultimo || SeparadorNasPontas)
            linha += separador;
    }
    return linha;
}

bool TKxFormatText::LeProximaLinha()
{
    if (m_modo != mdLeitura)
        throw EKxError(QStringLiteral("Erro de entrada/saída: o arquivo \"%1\" não está aberto para leitura.")
                           .arg(CaminhoArquivo()));
    for (;;) {
        const char* base = m_buffer.constData();
        const qsizetype total = m_buffer.size();
        // LF is searched only in the part of the buffer not yet consumed.
        const void* fimLinha = m_posBuffer < total ? std::memchr(base + m_posBuffer, '\n', size_t(total - m_posBuffer))
                                                   : nullptr;
        // At end of file, the bytes after the last LF form one final line without a terminator.
        if (fimLinha || (m_fimArquivo && m_posBuffer < total)) {
            const qsizetype fim = fimLinha ? static_cast<const char*>(fimLinha) - base : total;
            qsizetype tamanho = fim - m_posBuffer;
            // A CR before the LF is dropped, so CRLF and LF files read the same.
            if (tamanho > 0 && base[fim - 1] == '\r')
                --tamanho;
            KxCp1252DecodeInto(base + m_posBuffer, tamanho, m_linha);
            m_posBuffer = fimLinha ? fim + 1 : total;
            return true;
        }
        if (m_fimArquivo)
            return false;
        // Consumed bytes are removed before more is read, so the buffer keeps only the unread tail
        // plus the new block. A line longer than one block makes the buffer grow over several
        // passes of the loop.
        m_buffer.remove(0, m_posBuffer);
        m_posBuffer = 0;
        const qsizetype antes = m_buffer.size();
        m_buffer.resize(antes + kBloco);
        const qint64 lidos = m_arquivo.read(m_buffer.data() + antes, kBloco);
        if (lidos < 0) {
            m_buffer.resize(antes);
            ErroArquivo(QStringLiteral("ler"));
        }
        m_buffer.resize(antes + lidos);
        // A zero-byte read marks the end of file. The next pass then returns the tail as a last
        // line, or returns false.
        if (lidos == 0)
            m_fimArquivo = true;
    }
}

bool TKxFormatText::Eof()
{
    if (m_modo != mdLeitura)
        throw EKxError(QStringLiteral("Erro de entrada/saída: o arquivo \"%1\" não está aberto para leitura.")
                           .arg(CaminhoArquivo()));
    // More is read only when every buffered byte has been consumed, so an empty file gives true on
    // the first call.
    while (m_posBuffer >= m_buffer.size() && !m_fimArquivo) {
        m_buffer.resize(0);
        m_posBuffer = 0;
        m_buffer.resize(kBloco);
        const qint64 lidos = m_arquivo.read(m_buffer.data(), kBloco);
        if (lidos < 0) {
            m_buffer.resize(0);
            ErroArquivo(QStringLiteral("ler"));
        }
        m_buffer.resize(lidos);
        if (lidos == 0)
            m_fimArquivo = true;
    }
    return m_posBuffer >= m_buffer.size();
}

QString TKxFormatText::LeRegistro(const QString& colunaTipo, const QString& colunaTipo2)
{
    // When no line is left, the record is read from an empty line.
    if (!LeProximaLinha())
        m_linha.resize(0);  // past the end a line reads empty
    TamUltimaLinha = int(m_linha.size());
    const QStringView linha(m_linha);
    auto textoEm = [&](const TKxColFormat* col) {
        const qsizetype pos = col->PosicaoInicial();
        // A position past the end of the line gives empty text. A column that runs past the end
        // takes whatever is left.
        if (pos >= linha.size())
            return QStringView();
        return linha.mid(pos, qMin<qsizetype>(qMax(0, col->Tamanho()), linha.size() - pos));
    };
    // Each layout that has a column named colunaTipo supplies the text at that column's position,
    // followed by the text of colunaTipo2 if given, as a record name. The first name that matches
    // a layout reads the line into that layout and is returned. For example, "1" followed by "0"
    // looks up the layout "10". The result is empty when no name matches.
    for (const auto& registro : m_registros) {
        const TKxColFormat* tipo = nullptr;
        const TKxColFormat* tipo2 = nullptr;
        for (int i = 0; i < registro->Count(); ++i) {
            const TKxColFormat* col = registro->GetCol(i);
            // Column names are compared exactly here, unlike record names.
            if (col->Nome() == colunaTipo)
                tipo = col;
            if (!colunaTipo2.isEmpty() && col->Nome() == colunaTipo2)
                tipo2 = col;
        }
        if (!tipo)
            continue;
        QString codigo = textoEm(tipo).toString();
        if (tipo2)
            codigo += textoEm(tipo2);
        if (TKxColFormatList* encontrado = Registro(codigo)) {
            encontrado->LeLinha(linha);
            return encontrado->Nome();
        }
    }
    return QString();
}

void TKxFormatText::LeLinhaRegistro(int index)
{
    if (!LeProximaLinha())
        m_linha.resize(0);
    TamUltimaLinha = int(m_linha.size());
    // An index outside the list still reads the line but stores it nowhere.
    if (TKxColFormatList* registro = GetRegistro(index))
        registro->LeLinha(m_linha);
}

void TKxFormatText::GeraNomeArquivo()
{
    // The pattern and the extension come from a stored layout: only letters,
    // digits, "-" and "_" count, so the file stays in the folder chosen for it.
    QString nome = KxNomeSeguro(FormatoNomArq);
    const QDate hoje = QDate::currentDate();
    auto troca = [&nome](const QString& marca, const QString& valor) {
        const qsizetype i = nome.indexOf(marca);
        if (i >= 0)
            nome.replace(i, marca.size(), valor);
    };
    // Each marker replaces only its first occurrence in the name.
    troca(QStringLiteral("DD"), QString::number(hoje.day()).rightJustified(2, u'0'));
    troca(QStringLiteral("MM"), QString::number(hoje.month()).rightJustified(2, u'0'));
    // "AAAA" is replaced before "AA", so a four-letter year is not taken as two two-letter years.
    troca(QStringLiteral("AAAA"), QString::number(hoje.year()).rightJustified(4, u'0'));
    troca(QStringLiteral("AA"), QString::number(hoje.year() % 100).rightJustified(2, u'0'));
    const int k = int(nome.count(u'S'));
    if (k > 0) {
        const QString sequencia = QString::number(Sequencia).rightJustified(9, u'0');
        // A run of "S" takes the rightmost digits of Sequencia padded to nine places. With three S
        // and Sequencia 42, the run becomes "042".
        troca(QString(k, u'S'), sequencia.right(k));
    }
    // An extension given with its point (".txt") keeps a single point.
    const QString extensao = KxNomeSeguro(ExtArq.startsWith(u'.') ? ExtArq.mid(1) : ExtArq);
    if (!extensao.isEmpty())
        nome += u'.' + extensao;
    NomeArquivo = nome;
}

// --- layout definitions

void TKxFormatText::CriaTabelasDefinicao()
{
    m_infoGeral = std::make_unique<TKxClientDataSet>();
    m_infoGeral->Name = QStringLiteral("InfoGeral");
    m_infoGeral->FieldDefs() = {
        Campo(QStringLiteral("Descricao"), ftString, 40),
        Campo(QStringLiteral("Versao"), ftString, 10),
        Campo(QStringLiteral("dtConfeccao"), ftTimeStamp),
        Campo(QStringLiteral("FK_EDITipo"), ftInteger),
        Campo(QStringLiteral("Objetivo"), ftString, 1),
        Campo(QStringLiteral("IDForCliInfo"), ftInteger),
        Campo(QStringLiteral("TamLinha"), ftInteger),
        Campo(QStringLiteral("FormatoNomArq"), ftString, 8),
        Campo(QStringLiteral("FormatoHora"), ftString, 8),  // "HH:MM:SS" is one of its values
        Campo(QStringLiteral("SeparadorDecimal"), ftString, 1),
        Campo(QStringLiteral("ZerosEsquerda"), ftString, 1),
        Campo(QStringLiteral("ExtArq"), ftString, 3),
        Campo(QStringLiteral("FormatoData"), ftString, 10),
        Campo(QStringLiteral("Linhas"), ftMemo),
        Campo(QStringLiteral("Tabelas"), ftMemo),
    };
    m_infoGeral->CreateDataSet();

    m_colunas = std::make_unique<TKxClientDataSet>();
    m_colunas->Name = QStringLiteral("Colunas");
    m_colunas->FieldDefs() = {
        Campo(QStringLiteral("Linha"), ftString, 5),
        Campo(QStringLiteral("Descricao"), ftString, 30),
        Campo(QStringLiteral("Inicio"), ftInteger),
        Campo(QStringLiteral("Fim"), ftInteger),
        Campo(QStringLiteral("Tamanho"), ftInteger),
        Campo(QStringLiteral("Formato"), ftString, 1),
        Campo(QStringLiteral("Conteudo"), ftString, 150),
        Campo(QStringLiteral("Decimal"), ftInteger),
    };
    m_colunas->CreateDataSet();
    // Column rows are kept ordered by line and start position. ValidaSobreposicao depends on this
    // order.
    m_colunas->SetIndexFieldNames(QStringLiteral("Linha;Inicio"));
}

void TKxFormatText::SetDefinicao(const QString& texto)
{
    auto carrega = [&texto](TKxClientDataSet* ds, const QString& inicio, const QString& fim) {
        const qsizetype i = texto.indexOf(inicio);
        const qsizetype j = i < 0 ? -1 : texto.indexOf(fim, i + inicio.size());
        // A missing marker pair empties that table, creating it first if it is not active, instead
        // of keeping the old rows.
        if (j < 0) {
            if (!ds->Active())
                ds->CreateDataSet();
            ds->EmptyDataSet();
            return;
        }
        const qsizetype de = i + inicio.size();
        TKxDataPacket::LoadFromText(ds, texto.mid(de, j - de));
    };
    carrega(m_infoGeral.get(), kIniInfo, kFimInfo);
    carrega(m_colunas.get(), kIniLinha, kFimLinha);
    // The index is set again only when the loaded packet has both of its fields.
    if (m_colunas->FindField(QStringLiteral("Linha")) && m_colunas->FindField(QStringLiteral("Inicio")))
        m_colunas->SetIndexFieldNames(QStringLiteral("Linha;Inicio"));
    m_colunas->First();
}

QString TKxFormatText::GetDefinicao() const
{
    QString info = TKxDataPacket::SaveToText(m_infoGeral.get());
    QString colunas;
    {
        // Every column of every line, also when the editor shows one line only.
        TTodasLinhas todas(m_colunas.get());
        colunas = TKxDataPacket::SaveToText(m_colunas.get());
    }
    return kIniInfo + info + kFimInfo + kIniLinha + colunas + kFimLinha;
}

void TKxFormatText::CarregaTabelas(const QString& texto)
{
    // Nothing is loaded while the info table is not active.
    if (!m_infoGeral->Active())
        return;
    m_tabelas.Carrega(texto);
    if (OnTabelasCarregadas)
        OnTabelasCarregadas(this);
}

void TKxFormatText::AplicaDefinicao()
{
    TKxClientDataSet* info = m_infoGeral.get();
    TKxClientDataSet* colunas = m_colunas.get();
    const bool temInfo = info->Active() && !info->IsEmpty();
    const QString formatoData = temInfo ? Texto(info, QStringLiteral("FormatoData")) : QString();
    const QString formatoHora = temInfo ? Texto(info, QStringLiteral("FormatoHora")) : QString();

    struct TLinhaDef {
        QString Linha, Conteudo, Formato;
        qint64 Inicio, Fim, Decimal;
    };
    std::vector<TLinhaDef> linhas;
    {
        // The rows are copied first. The checks below then work on this copy, and the table's
        // filter and row are already restored before any of them throws.
        TTodasLinhas todas(colunas);
        for (colunas->First(); !colunas->Eof(); colunas->Next()) {
            linhas.push_back({Texto(colunas, QStringLiteral("Linha")), Texto(colunas, QStringLiteral("Conteudo")),
                              Texto(colunas, QStringLiteral("Formato")), Inteiro(colunas, QStringLiteral("Inicio")),
                              Inteiro(colunas, QStringLiteral("Fim")), Inteiro(colunas, QStringLiteral("Decimal"))});
        }
    }
    // Definitions are stored text that other programs and people edit: a line or
    // column past the limits would take the memory of the machine when built.
    // Checked, as everything below, before anything changes.
    const qint64 tamLinha = temInfo ? Inteiro(info, QStringLiteral("TamLinha")) : 0;
    if (tamLinha < 0 || tamLinha > TKxColFormat::MaxPosicao)
        throw EKxError(QStringLiteral("-O campo TamLinha da definição vale %1; o tamanho de linha vai de 0 a %2.")
                           .arg(tamLinha)
                           .arg(TKxColFormat::MaxPosicao));
    for (const TLinhaDef& l : linhas) {
        const struct {
            const char* campo;
            qint64 valor;
            int maximo;
        } limites[] = {{"Inicio", l.Inicio, TKxColFormat::MaxPosicao},
                       {"Fim", l.Fim, TKxColFormat::MaxPosicao},
                       {"Decimal", l.Decimal, TKxColFormat::MaxDecimais}};
        for (const auto& limite : limites) {
            // Each of Inicio, Fim and Decimal must lie between 0 and its limit. The first value
            // outside that range throws, naming the column and the line.
            if (limite.valor >= 0 && limite.valor <= limite.maximo)
                continue;
            throw EKxError(QStringLiteral("-O campo %1 da coluna \"%2\" da linha %3 vale %4; o permitido vai de 0 a %5.")
                               .arg(QLatin1String(limite.campo), l.Conteudo.trimmed(), l.Linha.trimmed())
                               .arg(limite.valor)
                               .arg(limite.maximo));
        }
    }
    // A date or time column that cannot hold the definition's format would widen
    // every line it is written in: the definition is refused before anything changes.
    for (const TLinhaDef& l : linhas) {
        const char16_t tipo = l.Formato.isEmpty() ? u'\0' : l.Formato.at(0).toUpper().unicode();
        if (tipo != u'D' && tipo != u'H')
            continue;
        const QString& mascara = tipo == u'D' ? formatoData : formatoHora;
        // The mask "DD/MM/AAAA" needs 10 positions. A date column from 1 to 8 offers 8, so it is
        // refused.
        if (LarguraMascara(mascara, tipo == u'D') > l.Fim - l.Inicio + 1) {
            throw EKxError(QStringLiteral("-A coluna \"%1\" da linha %2 (posições %3 a %4) não comporta %5 no formato \"%6\".")
                               .arg(l.Conteudo.trimmed(), l.Linha.trimmed())
                               .arg(l.Inicio)
                               .arg(l.Fim)
                               .arg(tipo == u'D' ? QStringLiteral("a data") : QStringLiteral("a hora"), mascara));
        }
    }

    // The members change only here, after every check above has passed.
    TamLinha = int(tamLinha);
    FormatoData = formatoData;
    FormatoHora = formatoHora;
    FormatoNomArq = temInfo ? Texto(info, QStringLiteral("FormatoNomArq")) : QString();
    ExtArq = temInfo ? Texto(info, QStringLiteral("ExtArq")) : QString();
    SeparadorDecimal = temInfo ? Texto(info, QStringLiteral("SeparadorDecimal")) : QString();
    ZerosEsquerda = temInfo && Texto(info, QStringLiteral("ZerosEsquerda")) == QLatin1String("1");
    CarregaTabelas(temInfo ? Texto(info, QStringLiteral("Tabelas")) : QString());

    for (const TLinhaDef& l : linhas) {
        TKxColFormatList* registro = AddRegistro(l.Linha);
        TKxColFormat* col = nullptr;
        // A "#" anywhere in the content marks a fillable column. Its name is the text before "|".
        if (l.Conteudo.contains(u'#')) {
            // A fillable column: "#NAME" or "#NAME|default".
            const QString conteudo = l.Conteudo.trimmed();
            const qsizetype barra = conteudo.indexOf(u'|');
            col = registro->Col(barra < 0 ? conteudo : conteudo.left(barra));
            // The default is trimmed and cut to 1000 characters. Without "|", any earlier default
            // is cleared.
            col->Padrao = barra < 0 ? QVariant() : QVariant(conteudo.mid(barra + 1).trimmed().left(1000));
        } else {
            // A fixed-text column is named by its start position and holds the content as its
            // value.
            col = registro->Col(QString::number(l.Inicio));
            col->SetValue(l.Conteudo.trimmed());
        }
        // These int conversions stay in range because of the checks above.
        col->Inicio = int(l.Inicio);
        col->Fim = int(l.Fim);
        col->Formato = l.Formato;
        col->Decimal = int(l.Decimal);
    }
    if (OnDefinicaoAplicada)
        OnDefinicaoAplicada(this);
}

bool TKxFormatText::ValidaSobreposicao()
{
    TKxClientDataSet* ds = m_colunas.get();
    ds->CheckBrowseMode();
    const TKxBookmark marca = ds->GetBookmark();
    ds->DisableControls();
    bool ok = true;
    try {
        qint64 fimAnterior = -1;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            // Rows are visited in index order. Any row whose start is not past the end of the row
            // before fails, so a row at 1–5 followed by one at 5–8 returns false.
            if (Inteiro(ds, QStringLiteral("Inicio")) <= fimAnterior) {
                ok = false;
                break;
            }
            fimAnterior = Inteiro(ds, QStringLiteral("Fim"));
        }
        // On an overlap the bookmark is not restored, and the data set stays on the overlapping
        // row.
        if (ok && marca && ds->BookmarkValid(marca))
            ds->GotoBookmark(marca);
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    return ok;
}

bool TKxFormatText::RegistroNaRegra(const QString& regra, const QString& registro) const
{
    TKxColFormatList* r = Registro(registro);
    if (!r)
        return false;
    const QString valor = m_tabelas.ValorRegra(regra);
    // The rule value has the form "columns|codes". For "COL1,COL2|A,B" the result is true when
    // column COL1 or COL2 of the record holds "A" or "B" after trimming. A value without "|" gives
    // false.
    const qsizetype barra = valor.indexOf(u'|');
    if (barra < 0)
        return false;
    const QStringList codigos = valor.mid(barra + 1).split(u',');
    for (const QString& tabela : valor.left(barra).split(u',')) {
        const int i = r->IndexOfCol(tabela);
        if (i >= 0 && codigos.contains(r->GetCol(i)->AsString().trimmed()))
            return true;
    }
    return false;
}
