#!/usr/bin/python3
"""Another program that keeps the person's data in Evolution Data Server, as a calendar or
contacts application would, for the tests: reads one JSON request a line on its standard
input and answers each with one JSON line, {"ok": ...} or {"error": "..."}.

Requests ("op" and its fields):
  add-source     kind (calendar, task-list, address-book, collection), name, backend,
                 readonly (a local list kept in a file that takes no writes: path)
  remove-source  uid
  set-enabled    uid, enabled (true or false): the source turned on or off, as in the account's
                 settings
  add-item       source, kind (calendar, task-list), ics (one VEVENT or VTODO)
  add-items      source, kind, ics (many VEVENTs or VTODOs, one after another), in batches
  modify-item    source, kind, ics (the item of that UID, as the person changed it)
  remove-item    source, kind, uid
  add-contact    source, vcard
  add-contacts   source, count, given, family, note: that many contacts "<given><n> <family>",
                 each with a phone, an address and a note of `note` characters, in batches
  items          source, kind: the iCalendar text of every item
  defaults       the default calendar, task list and address book
"""
import json
import sys

import gi

gi.require_version("EDataServer", "1.2")
gi.require_version("ECal", "2.0")
gi.require_version("EBook", "1.2")
gi.require_version("EBookContacts", "1.2")
gi.require_version("ICalGLib", "3.0")
from gi.repository import EBook, EBookContacts, ECal, EDataServer, Gio, ICalGLib  # noqa: E402

NO_WAIT = 0xFFFFFFFF
EXTENSIONS = {"calendar": "Calendar", "task-list": "Task List", "address-book": "Address Book",
              "collection": "Collection"}
CLIENT_KINDS = {"calendar": ECal.ClientSourceType.EVENTS, "task-list": ECal.ClientSourceType.TASKS}

registry = EDataServer.SourceRegistry.new_sync(None)


def calendar_client(uid, kind):
    return ECal.Client.connect_sync(registry.ref_source(uid), CLIENT_KINDS[kind], NO_WAIT, None)


def add_source(r):
    source = EDataServer.Source.new(None, None)
    source.set_display_name(r["name"])
    if r["kind"] != "collection":
        source.set_parent("local-stub")
    extension = source.get_extension(EXTENSIONS[r["kind"]])
    extension.set_backend_name(r.get("backend", "local"))
    if r["kind"] == "collection":
        extension.set_identity(r["name"])
        extension.set_calendar_enabled(True)
    if "readonly" in r:
        with open(r["readonly"], "w") as f:
            f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n")
        local = source.get_extension("Local Backend")
        local.set_custom_file(Gio.File.new_for_path(r["readonly"]))
        local.set_writable(False)
    registry.commit_source_sync(source, None)
    return source.get_uid()


def remove_source(r):
    registry.ref_source(r["uid"]).remove_sync(None)
    return True


def set_enabled(r):
    source = registry.ref_source(r["uid"])
    source.set_enabled(r["enabled"])
    source.write_sync(None)
    return True


def add_item(r):
    client = calendar_client(r["source"], r["kind"])
    ok, uid = client.create_object_sync(ICalGLib.Component.new_from_string(r["ics"]),
                                        ECal.OperationFlags.NONE, None)
    return uid


def add_items(r):
    client = calendar_client(r["source"], r["kind"])
    whole = ICalGLib.Component.new_from_string("BEGIN:VCALENDAR\n" + r["ics"] + "END:VCALENDAR\n")
    kind = ICalGLib.ComponentKind.VEVENT_COMPONENT if r["kind"] == "calendar" \
        else ICalGLib.ComponentKind.VTODO_COMPONENT
    batch = []
    made = 0
    item = whole.get_first_component(kind)
    while item is not None:
        batch.append(item.clone())
        if len(batch) == 2000:
            client.create_objects_sync(batch, ECal.OperationFlags.NONE, None)
            made += len(batch)
            batch = []
        item = whole.get_next_component(kind)
    if batch:
        client.create_objects_sync(batch, ECal.OperationFlags.NONE, None)
        made += len(batch)
    return made


def modify_item(r):
    client = calendar_client(r["source"], r["kind"])
    client.modify_object_sync(ICalGLib.Component.new_from_string(r["ics"]), ECal.ObjModType.THIS,
                              ECal.OperationFlags.NONE, None)
    return True


def remove_item(r):
    calendar_client(r["source"], r["kind"]).remove_object_sync(
        r["uid"], None, ECal.ObjModType.ALL, ECal.OperationFlags.NONE, None)
    return True


def add_contact(r):
    client = EBook.BookClient.connect_sync(registry.ref_source(r["source"]), NO_WAIT, None)
    ok, uid = client.add_contact_sync(EBookContacts.Contact.new_from_vcard(r["vcard"]), 0, None)
    return uid


def add_contacts(r):
    client = EBook.BookClient.connect_sync(registry.ref_source(r["source"]), NO_WAIT, None)
    note = "x" * r.get("note", 0)
    for start in range(0, r["count"], 2000):
        client.add_contacts_sync(
            [EBookContacts.Contact.new_from_vcard(
                "BEGIN:VCARD\nVERSION:3.0\nFN:%s%d %s\nN:%s;%s%d;;;\nTEL:+55 11 9%08d\n"
                "EMAIL:p%d@ex.com\nNOTE:%s\nEND:VCARD\n"
                % (r["given"], i, r["family"], r["family"], r["given"], i, i, i, note))
             for i in range(start, min(r["count"], start + 2000))], 0, None)
    return r["count"]


def items(r):
    ok, found = calendar_client(r["source"], r["kind"]).get_object_list_sync("#t", None)
    return [c.as_ical_string() for c in found]


def defaults(r):
    return {"calendar": registry.ref_default_calendar().get_uid(),
            "task-list": registry.ref_default_task_list().get_uid(),
            "address-book": registry.ref_default_address_book().get_uid()}


OPS = {"add-source": add_source, "remove-source": remove_source, "set-enabled": set_enabled,
       "add-item": add_item,
       "add-items": add_items, "modify-item": modify_item, "remove-item": remove_item,
       "add-contact": add_contact, "add-contacts": add_contacts,
       "items": items, "defaults": defaults}

for line in sys.stdin:
    request = json.loads(line)
    try:
        answer = {"ok": OPS[request["op"]](request)}
    except Exception as e:  # the test reads what failed
        answer = {"error": str(e)}
    print(json.dumps(answer), flush=True)
