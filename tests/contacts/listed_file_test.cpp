// Contacts on Files to Test: a vCard file or a folder of them read as an
// import reads it, with the files a sync tool leaves beside the cards passed
// over, and tested in tables of at most 400 events.
#include "contacts/listed_file.h"
#include "host/failure.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The dates are whole lines that bring their own line ends, because END:VCARD follows them
// directly. They may be several lines or none.
std::string Card(const std::string& name, const std::string& dates)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\n" + dates + "END:VCARD\r\n";
}

// Turns events into lines of text, so that a whole list, its order included, is compared at once
// and a difference can be read.
std::vector<std::string> Entries(const std::vector<ImportedEvent>& events)
{
    std::vector<std::string> entries;
    for (const ImportedEvent& event : events)
        entries.push_back(IsoDate(event.Date) + " " + event.Message);
    return entries;
}

TEST(ListedContacts, AFolderIsReadWithItsSubfoldersAndWithoutWhatIsNoCard)
{
    TempDir dir;
    const std::string folder = dir.File("contacts");
    ::mkdir(folder.c_str(), 0700);
    ::mkdir((folder + "/work").c_str(), 0700);
    ::mkdir((folder + "/.hidden").c_str(), 0700);
    // b.vcf is written before a.vcf, so the order expected below cannot come from the order of
    // writing.
    WriteBytes(folder + "/b.vcf", Card("Bea", "BDAY:19800105\r\n"));
    WriteBytes(folder + "/a.vcf", Card("Ann", "BDAY:1990-03-10\r\nANNIVERSARY:20000610\r\n"));
    // The card starts with a UTF-8 byte order mark, which must not keep BEGIN:VCARD from being
    // seen.
    WriteBytes(folder + "/work/c.vcf", "\xEF\xBB\xBF" + Card("Cem", "BDAY:1975-12-31\r\n"));
    // A card without a date, what is no card, and what sync tools leave.
    WriteBytes(folder + "/d.vcf", Card("Dee", ""));
    WriteBytes(folder + "/notes.txt", "BDAY:19700101\r\n");
    // This file and the next two hold complete cards with a birthday, so only their names or their
    // folder's name can keep them out.
    WriteBytes(folder + "/.e.vcf", Card("Hidden", "BDAY:19700101\r\n"));
    WriteBytes(folder + "/f.vcf.tmp", Card("Half written", "BDAY:19700101\r\n"));
    WriteBytes(folder + "/.hidden/g.vcf", Card("In a hidden folder", "BDAY:19700101\r\n"));
    // A card is a card whatever its name ends in.
    WriteBytes(folder + "/h", Card("Hal", "BDAY:19600229\r\n"));

    // Files come in the order of their names, and Ann's birthday before her anniversary. Dee has
    // no date and so gives no entry.
    EXPECT_EQ(Entries(ReadListedContacts(folder)), (std::vector<std::string> {
                                                       "1990-03-10 Birthday of Ann",
                                                       "2000-06-10 Anniversary of Ann",
                                                       "1980-01-05 Birthday of Bea",
                                                       "1960-02-29 Birthday of Hal",
                                                       "1975-12-31 Birthday of Cem",
                                                   }));
    EXPECT_TRUE(ListsContacts(folder));
    EXPECT_TRUE(ListsContacts(folder + "/a.vcf"));
    // No such file exists, so the answer rests on the name's ending alone, in capitals too.
    EXPECT_TRUE(ListsContacts(dir.File("gone.VCF")));
    EXPECT_FALSE(ListsContacts(dir.File("family.evt")));
}

TEST(ListedContacts, WhatIsNotThereIsNotTestedAndWhatCannotBeReadFails)
{
    TempDir dir;
    EventTable table;
    int tested = 0;
    auto count = [&](const EventTable&) { ++tested; };
    // A missing file is no failure: the call returns false and the callback is not run, for
    // contacts and event files alike.
    EXPECT_FALSE(TestListedFile(table, dir.File("gone.vcf"), count));
    EXPECT_FALSE(TestListedFile(table, dir.File("gone.evt"), count));
    EXPECT_EQ(tested, 0);

    const std::string closed = dir.File("closed");
    ::mkdir(closed.c_str(), 0700);
    WriteBytes(closed + "/a.vcf", Card("Ann", "BDAY:1990-03-10\r\n"));
    ::chmod(closed.c_str(), 0);
    // Root passes over permission bits, so as root the folder with mode 0 would still be readable.
    // The check therefore runs in a child without privileges, which hands the failure's text back.
    const std::string outcome = RunInChild(
        [&] {
            EventTable scratch;
            return FailureOf([&] { TestListedFile(scratch, closed, [](const EventTable&) {}); });
        },
        {.Unprivileged = true});
    EXPECT_EQ(outcome, "File access denied");
}

// A listed contact file is read as an import reads it: one over 64 MiB, or
// nested too deep, fails before anything of it is tested.
TEST(ListedContacts, AFileThatNoImportTakesFailsWhole)
{
    TempDir dir;
    const std::string big = dir.File("big.vcf");
    WriteBytes(big, Card("Ann", "BDAY:1990-03-10\r\n"));
    // Stretches the file to one byte over the limit, 67108865 bytes, without writing them. The
    // card at its start is good, so only the size can be at fault.
    ASSERT_EQ(::truncate(big.c_str(), (64LL << 20) + 1), 0);
    // The cards are opened 65 times and never closed, so each BEGIN lies one level deeper than the
    // one before.
    std::string deep;
    for (int i = 0; i < 65; ++i)
        deep += "BEGIN:VCARD\r\n";
    WriteBytes(dir.File("deep.vcf"), deep + "FN:Ann\r\nBDAY:1990-03-10\r\n");
    const struct {
        const char* name;
        std::string file;
        const char* failure;
    } cases[] = {
        {"over 64 MiB", big, "The file is too large to import"},
        {"cards in cards 65 deep", dir.File("deep.vcf"), "Invalid file format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventTable table;
        int tested = 0;
        // The count must stay 0 as well: a callback run before the failure would mean that part of
        // the file had been tested.
        EXPECT_EQ(FailureOf([&] { TestListedFile(table, c.file, [&](const EventTable&) { ++tested; }); }), c.failure);
        EXPECT_EQ(tested, 0);
    }
}

// 450 cards make one full table of 400 and a second of 50, and the callback runs once for each.
TEST(ListedContacts, ManyContactsAreTestedFourHundredAtATime)
{
    TempDir dir;
    std::string cards;
    for (int n = 0; n < 450; ++n)
        cards += Card("Person " + std::to_string(n), "BDAY:19800105\r\n");
    WriteBytes(dir.File("all.vcf"), cards);
    EventTable table;
    std::vector<int> sizes;
    std::string last;
    ASSERT_TRUE(TestListedFile(table, dir.File("all.vcf"), [&](const EventTable& t) {
        sizes.push_back(t.NumEvents);
        // Events in a table count from 1, so the index NumEvents is the last one. After the second
        // table that is Person 449, as the names start at 0.
        last = t[t.NumEvents].Message();
    }));
    EXPECT_EQ(sizes, (std::vector<int> {400, 50}));
    EXPECT_EQ(last, "Birthday of Person 449");
}

} // namespace
